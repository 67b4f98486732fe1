// ir/TimeRecord.h — the time record of the analyser's last block: scaling, gate statistics,
// the "trec.txt" export and what its graph shows, in numbers (no wx).
#pragma once

#include "ui/GraphModel.h"

#include <string>
#include <vector>

struct AnalyzerParams;

// Volts per sample unit of a channel (0 left, else right): input full scale divided by
// the external gain; a gain of 0 counts as 1.
float TimeRecordVoltsPerUnit(const AnalyzerParams& params, int channel);

// The statistics text of the gate between cursor and marker (both inclusive), or of the
// whole block without a marker (marker < 0): RMS in an SI-prefixed volt unit and the crest
// factor in dB; "Gate length short!" below 10 samples.
std::string TimeRecordGateStatistics(const float* data, int count, int cursor, int marker, float voltsPerUnit);

// The lines of "trec.txt" (no line ends): both channels, both scaled by the shown
// channel's volts per unit.
std::vector<std::string> TimeRecordExportLines(const float* left, const float* right, int count, int sampleRate,
                                               float voltsPerUnit);

// The time-record graph: one channel of the process-wide last-block buffers (not owned),
// read again at every repaint.
class TimeRecordModel : public GraphModel {
public:
    TimeRecordModel();

    // Binds the channel's block buffer with the parameters' FFT length and sampling rate;
    // the amplitude unit follows the block's peak. With reset the view starts afresh
    // (1:1 zoom, first sample, cursor 0, smallest gain, no offset, no marker); without it
    // zoom, cursor and marker stay.
    void SetChannel(int channel, const AnalyzerParams& params, bool reset);
    int Channel() const { return channel_; }

    std::string GateStatistics() const;
    std::vector<std::string> ExportLines() const;

private:
    int channel_ = 0;
};

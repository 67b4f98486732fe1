// steppedsine/TarviTimeRecord.h — what Tarvi's time-record window shows, in numbers (no wx):
// one channel of the capture buffers over the last step's capture length, in volts.
#pragma once

#include "ui/GraphModel.h"

namespace tarvi {

// The graph over a capture buffer (not owned), read again at every repaint.
class TarviTimeRecordModel : public GraphModel {
public:
    TarviTimeRecordModel();

    // Binds the left (0) or right capture buffer with `captureLength` samples, clamped to
    // the buffer, at `sampleRate`, scaled by the channel's volts per full-scale unit. With
    // reset the view starts afresh (whole record at 1:1, smallest gain, no offset, cursor 0);
    // without it zoom, cursor and marker stay.
    void SetChannel(int channel, int captureLength, int sampleRate, float voltsPerUnit, bool reset);
    int Channel() const { return channel_; }

private:
    int channel_ = 0;
};

}  // namespace tarvi

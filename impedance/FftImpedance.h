// impedance/FftImpedance.h — the impedance of the FFT measurements: averaged cross and power
// spectra of the two channels, the reference-resistor divider solved per bin, and the result
// on the multitone's tone bins or on the 48-per-octave grid of pink pseudo-noise.
#pragma once

#include <vector>

class DunxDocData;

namespace dunx {

struct ImpMeasurementSettings;
struct ImpGeneratorSettings;
struct ChannelCalibration;
struct CableCompSettings;

// Whether the FFT impedance applies the channel calibration to a frame of n points at this
// rate: only a calibration measured at the same FFT size and rate fits its bins.
bool FftCalibrationApplies(const ChannelCalibration& calibration, int n, int sampleRate);

class FftImpedance {
public:
    // The view's Reset: the next computation starts the averages again.
    void Restart() { restart_ = true; }
    int AverageCount() const { return count_; }

    // Restarts the averages when the averaging type, FFT size or rate changed; when the
    // document holds new spectra, applies the channel calibration to the right channel,
    // averages, and writes the measured curve; clears the document's new-spectra flag.
    // Nothing while the stepped sine is chosen.
    void PrepareImpedance(DunxDocData& doc, const ImpMeasurementSettings& settings,
                          const ImpGeneratorSettings& generator, const ChannelCalibration& calibration,
                          const CableCompSettings& cable);

    const std::vector<float>& Magnitudes() const { return magnitude_; }
    const std::vector<float>& Phases() const { return phase_; }

private:
    void ComputeImpedance(DunxDocData& doc, const ImpMeasurementSettings& settings,
                          const ImpGeneratorSettings& generator, const CableCompSettings& cable);

    bool restart_ = true;
    int avgType_ = -1, fftSize_ = 0, sampleRate_ = 0;
    int count_ = 1;  // shown as "Avg:1" before the first frame; a restart counts from 0
    std::vector<double> crossRe_, crossIm_, power_;
    std::vector<float> magnitude_, phase_;
};

}  // namespace dunx

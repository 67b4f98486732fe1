// room/RastiCalc.cpp — RASTI of a response.
#include "room/RastiCalc.h"

#include "core/PirHeader.h"
#include "dsp/IirDesign.h"
#include "room/StiIndex.h"

#include <algorithm>
#include <cmath>

// Rates speech transmission from the modulation left in two octave bands. Setup decides whether
// the response is long enough and keeps a pointer to the samples, not a copy, so they must outlive
// each Compute. Compute filters each band, turns its modulation values into limited
// signal-to-noise ratios and averages them into the indices.
void CRastiCalc::Setup(const PirHeader& header, const float* samples) {
    fs = float(header.SampleRate);
    sampleCount = std::max(0, header.NumSamples);
    samples_ = samples;
    df = sampleCount > 0 ? fs / float(sampleCount) : 0;
    work_.assign(std::size_t(sampleCount), 0.0f);
    longEnough = sampleCount > 0 && samples != nullptr && df < 0.71f;
    noiseFree = header.ExcitationType == 14 || header.NumAverages > 1;
}

double CRastiCalc::ComputeBand(float centre, const float* frequencies, int count, float* m, bool applySnr,
                               float snr) {
    // The filter works in place, so each band starts from a fresh copy of the response.
    std::copy(samples_, samples_ + sampleCount, work_.begin());
    FilterBandIir(work_.data(), sampleCount, 4, 1, centre, fs);
    // Noise lowers the modulation by this factor: 20 dB gives about 0.99, 0 dB gives 0.5.
    const double factor = 1 / (1 + std::pow(10.0, -double(snr) / 10));
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        m[i] = WholePeriodModulation(sampleCount, work_.data(), frequencies[i], fs);
        if (applySnr)
            m[i] = float(m[i] * factor);
        // The index of a limited apparent SNR is (SNR + 15) / 30; back to the SNR.
        sum += TransmissionIndexOf(m[i]) * 30 - 15;
    }
    return sum;
}

void CRastiCalc::Compute(bool applySnr) {
    if (!CanCompute())
        return;
    const double s500 = ComputeBand(500, kRasti500Frequencies, kRasti500Count, mtf500, applySnr, snr500);
    const double s2k = ComputeBand(2000, kRasti2kFrequencies, kRasti2kCount, mtf2k, applySnr, snr2k);
    // Maps the mean ratio from -15 .. 15 dB to 0 .. 1; a mean of 3 dB gives 0.6.
    ti500 = float((s500 / kRasti500Count + 15) / 30);
    ti2k = float((s2k / kRasti2kCount + 15) / 30);
    // The mean of all nine limited ratios, not of the two band indices.
    rasti = float(((s500 + s2k) / (kRasti500Count + kRasti2kCount) + 15) / 30);
}

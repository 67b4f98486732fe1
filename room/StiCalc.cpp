// room/StiCalc.cpp — STI, STIPA and STITEL of a response.
#include "room/StiCalc.h"

#include "core/PirHeader.h"
#include "dsp/IirDesign.h"
#include "room/StiIndex.h"
#include "room/StiLevels.h"

#include <algorithm>
#include <cmath>

// Rates a response band by band: filter, measure the modulation, correct it, turn it into a
// transmission index, then weight the bands into one figure. Setup must come first, and the
// samples must outlive every Compute because only their pointer is kept. All bands share work_, so
// ModulationAt describes whichever band FilterBand prepared last. Correct reads the process-wide
// level arrays at the time of the call, so changed levels need a new Compute.
void CStiCalcBase::Setup(const PirHeader& header, const float* samples) {
    bandCount = 7;
    fs = float(header.SampleRate);
    // A negative length counts as empty; df then stays 0 instead of dividing by zero, and
    // longEnough becomes false.
    sampleCount = std::max(0, header.NumSamples);
    samples_ = samples;
    // At 48000 Hz, 48000 samples give 1.0 Hz, too coarse for a lowest modulation of 0.63 Hz, while
    // 96000 samples give 0.5 Hz and pass.
    df = sampleCount > 0 ? fs / float(sampleCount) : 0;
    work_.assign(std::size_t(sampleCount), 0.0f);
    excitationType = header.ExcitationType;
    speechType = 0;
    if (excitationType == 5 && header.ExcitationVariant >= 0 && header.ExcitationVariant <= 2)
        speechType = header.ExcitationVariant;
    // The response must hold a period of the lowest modulation frequency; equality is not
    // enough, and the comparison is made in the float the quotient is kept in.
    longEnough = sampleCount > 0 && samples != nullptr && df < lowestModulation_;
    // The 8 kHz band needs half the rate to reach 11280 Hz: 22050 Hz gives 11025 and drops it,
    // 24000 Hz gives 12000 and keeps it.
    if (fs / 2 < 8000 * 1.41f)
        bandCount = 6;
    noiseFree = excitationType == 14 || header.NumAverages > 1;
}

// With six bands the top centre is 4000 Hz, so half the rate must exceed 5640 Hz: a rate of 16000
// Hz passes and 8000 Hz fails.
bool CStiCalcBase::IsSamplingRateOk() const { return kStiBandCentres[bandCount - 1] * 1.41f < fs / 2; }

void CStiCalcBase::FilterBand(int band) {
    // The filter works in place, so each band has to start again from the unfiltered response.
    std::copy(samples_, samples_ + sampleCount, work_.begin());
    FilterBandIir(work_.data(), sampleCount, filterOrder_, 1, kStiBandCentres[band], fs);
}

float CStiCalcBase::ModulationAt(float fm) const { return WholePeriodModulation(sampleCount, work_.data(), fm, fs); }

void CStiCalcBase::Correct(int band, float* m, int count, bool applySnr, bool applyMasking) const {
    if (applySnr) {
        // An SNR of 0 dB halves the modulation, 10 dB leaves about 0.91 of it, and a high SNR
        // brings the factor close to 1.
        const double factor = 1 / (1 + std::pow(10.0, -double(GetStiSnr()[band]) / 10));
        for (int i = 0; i < count; ++i) m[i] = float(m[i] * factor);
    }
    if (applyMasking) {
        const float* ln = GetStiNoiseLevel();
        const float* ls = GetStiSpeechLevel();
        // Speech and noise are added as intensities, since decibels do not add: 60 dB and 60 dB
        // make about 63 dB.
        const double intensity = std::pow(10.0, ln[band] / 10.0) + std::pow(10.0, ls[band] / 10.0);
        const double threshold = std::pow(10.0, kReceptionThreshold[band] / 10.0);
        double factor;
        // The lowest band has no neighbour below to mask it, and index band - 1 would lie before
        // the arrays.
        if (band == 0) {
            factor = intensity / (intensity + threshold);
        } else {
            const double below = std::pow(10.0, ln[band - 1] / 10.0) + std::pow(10.0, ls[band - 1] / 10.0);
            // Masking comes from the band below: its total level in decibels selects the slope
            // factor, which then scales its intensity.
            const double masking = MaskingSlopeFactor(float(10 * std::log10(below))) * below;
            factor = intensity / (intensity + masking + threshold);
        }
        for (int i = 0; i < count; ++i) m[i] = float(m[i] * factor);
    }
}

float CStiCalcBase::OctaveTi(const float* m, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += TransmissionIndexOf(m[i]);
    return float(sum / count);
}

void CStiCalc::Compute(bool applySnr, bool applyMasking) {
    if (!CanCompute())
        return;
    for (int band = 0; band < bandCount; ++band) {
        FilterBand(band);
        for (int j = 0; j < modulationCount; ++j) mtf[band][j] = ModulationAt(kStiModulationFrequencies[j]);
        // Corrects the stored values themselves, so mtf holds corrected modulations and the index
        // below is taken from them.
        Correct(band, mtf[band], modulationCount, applySnr, applyMasking);
        octaveTi[band] = OctaveTi(mtf[band], modulationCount);
    }
    // Only bandCount bands enter the index. With six bands the seventh entries of mtf and octaveTi
    // are not refreshed, so readers should stop at bandCount too.
    stiMale = WeightedStiIndex(octaveTi, bandCount, kMaleAlpha, kMaleBeta);
    stiFemale = WeightedStiIndex(octaveTi, bandCount, kFemaleAlpha, kFemaleBeta);
}

void CStipaCalc::Compute(bool applySnr, bool applyMasking) {
    if (!CanCompute())
        return;
    for (int band = 0; band < bandCount; ++band) {
        FilterBand(band);
        float m[2] = {ModulationAt(kStipaFirstFrequency[band]), ModulationAt(kStipaSecondFrequency[band])};
        Correct(band, m, 2, applySnr, applyMasking);
        mtf1[band] = m[0];
        mtf2[band] = m[1];
        octaveTi[band] = OctaveTi(m, 2);
    }
    stipa = WeightedStiIndex(octaveTi, bandCount, kMaleAlpha, kMaleBeta);
}

void CStitelCalc::Compute(bool applySnr, bool applyMasking) {
    if (!CanCompute())
        return;
    for (int band = 0; band < bandCount; ++band) {
        FilterBand(band);
        mtf[band] = ModulationAt(kStitelFrequency[band]);
        Correct(band, &mtf[band], 1, applySnr, applyMasking);
        // With a single modulation frequency the mean is simply the index of that one value.
        octaveTi[band] = OctaveTi(&mtf[band], 1);
    }
    stitelMale = WeightedStiIndex(octaveTi, bandCount, kMaleAlpha, kMaleBeta);
    stitelFemale = WeightedStiIndex(octaveTi, bandCount, kFemaleAlpha, kFemaleBeta);
}

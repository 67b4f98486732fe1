// impedance/ReferenceLevelCheck.cpp — the input leads' verdict, and its numbers on a frame's spectra.
#include "impedance/ReferenceLevelCheck.h"

namespace dunx {

namespace {

// Bins judged together: few enough that a loudspeaker's resonance barely changes their sizes,
// enough that noise's spread shows.
constexpr int kRunBins = 8;
// The mean bin power squared over the mean squared bin power: 1 for bins of one size, about
// 0.56 over 8 bins of noise alone; 0.75 is reached at about 6 dB of excitation over the noise
// in each bin.
constexpr double kRegularBins = 0.75;

// In double: the squares of a float spectrum may pass the float range.
double BinPower(const float* spectrum, const float* calibration, int k) {
    double re = spectrum[2 * k], im = spectrum[2 * k + 1];
    if (calibration) {
        const double cRe = calibration[2 * k], cIm = calibration[2 * k + 1];
        const double calibratedRe = re * cRe - im * cIm;
        im = re * cIm + im * cRe;
        re = calibratedRe;
    }
    return re * re + im * im;
}

double BandPower(const float* spectrum, const float* calibration, int n) {
    double power = 0;
    for (int k = 1; k < n / 2; ++k)
        power += BinPower(spectrum, calibration, k);
    return power;
}

bool CarriesExcitation(const float* spectrum, const float* calibration, int n, const FrameExcitation& excitation,
                       double bandPower) {
    if (excitation.kind == FrameExcitation::Kind::Unknown)
        return bandPower > 0;
    const bool everyBin = excitation.kind == FrameExcitation::Kind::EveryBin;
    const int count = everyBin ? n / 2 - 1 : (excitation.bins ? excitation.count : 0);
    // Runs weighted by their power: the spread of what the excitation fills decides, not that of
    // bins a band-limited chain leaves to the noise.
    double weightedRegularity = 0, weight = 0;
    double sum = 0, sumOfSquares = 0;
    int inRun = 0;
    auto closeRun = [&] {
        // Half a run still shows noise's spread; a run with nothing in it says nothing.
        if (inRun >= kRunBins / 2 && sumOfSquares > 0) {
            const double regularity = sum / (inRun * sumOfSquares) * sum;  // divided first: no overflow
            weightedRegularity += regularity * sum;
            weight += sum;
        }
        sum = sumOfSquares = 0;
        inRun = 0;
    };
    for (int i = 0; i < count; ++i) {
        const int k = everyBin ? i + 1 : excitation.bins[i];
        if (k < 1 || k >= n / 2)
            continue;
        const double p = BinPower(spectrum, calibration, k);
        sum += p;
        sumOfSquares += p * p;
        if (++inRun == kRunBins)
            closeRun();
    }
    closeRun();
    // Too few excited bins to judge their spread: any level counts.
    if (!(weight > 0))
        return bandPower > 0;
    return weightedRegularity / weight > kRegularBins;
}

}  // namespace

const char* InputLeadsText(InputLeads verdict) {
    switch (verdict) {
    case InputLeads::Exchanged: return kExchangeInputChannelsText;
    case InputLeads::LoudspeakerSilent: return kNoLoudspeakerSignalText;
    case InputLeads::BothSilent: return kNoInputSignalText;
    case InputLeads::Fine: break;
    }
    return nullptr;
}

InputLeads JudgeInputLeads(double referenceLevel, bool referenceCarries, double loudspeakerLevel,
                           bool loudspeakerCarries) {
    if (!referenceCarries && !loudspeakerCarries)
        return InputLeads::BothSilent;
    if (!loudspeakerCarries)
        return InputLeads::LoudspeakerSilent;
    return ReferenceNotLouder(referenceLevel, loudspeakerLevel) ? InputLeads::Exchanged : InputLeads::Fine;
}

InputLeads JudgeSpectraInputLeads(const float* leftSpectrum, const float* rightSpectrum, int n, int refChannel,
                                  const float* rightCalibration, const FrameExcitation& excitation) {
    const double leftPower = BandPower(leftSpectrum, nullptr, n);
    const double rightPower = BandPower(rightSpectrum, rightCalibration, n);
    const bool leftCarries = CarriesExcitation(leftSpectrum, nullptr, n, excitation, leftPower);
    const bool rightCarries = CarriesExcitation(rightSpectrum, rightCalibration, n, excitation, rightPower);
    if (refChannel)
        return JudgeInputLeads(rightPower, rightCarries, leftPower, leftCarries);
    return JudgeInputLeads(leftPower, leftCarries, rightPower, rightCarries);
}

}  // namespace dunx

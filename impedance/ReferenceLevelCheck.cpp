// impedance/ReferenceLevelCheck.cpp — the input leads' verdict, and its numbers on a frame's spectra.
#include "impedance/ReferenceLevelCheck.h"

#include <cmath>
#include <complex>

namespace dunx {

namespace {

// Bins judged together: few enough that a loudspeaker's resonance barely changes their sizes,
// enough that noise's spread shows.
constexpr int kRunBins = 8;
// The mean bin power squared over the mean squared bin power: 1 for bins of one size, about
// 0.56 over 8 bins of noise alone; 0.75 is reached at about 6 dB of excitation over the noise
// in each bin.
constexpr double kRegularBins = 0.75;
// The coherence of the two channels over runs of neighbouring bins above which they carry one
// excitation: about 1/8 for two channels of their own noise alone, near 1 for channels that both
// carry the excitation some 6 dB over their noise.
constexpr double kRelatedChannels = 0.5;
// Of two channels unrelated to each other, the one more than 10 dB above the other carries the
// excitation; one within that stands at a noise floor like the other's.
constexpr double kAboveTheOther = 10;

// A bin as the impedance takes it (the calibration applied), in double: the squares of a float
// spectrum may pass the float range.
std::complex<double> Bin(const float* spectrum, const float* calibration, int k) {
    const std::complex<double> bin(spectrum[2 * k], spectrum[2 * k + 1]);
    return calibration ? bin * std::complex<double>(calibration[2 * k], calibration[2 * k + 1]) : bin;
}

double BinPower(const float* spectrum, const float* calibration, int k) {
    return std::norm(Bin(spectrum, calibration, k));
}

double BandPower(const float* spectrum, const float* calibration, int n) {
    double power = 0;
    for (int k = 1; k < n / 2; ++k)
        power += BinPower(spectrum, calibration, k);
    return power;
}

bool CarriesExcitation(const float* spectrum, const float* calibration, int n, const FrameExcitation& excitation,
                       double bandPower) {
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

// How closely two channels follow each other: the coherence |sum conj(L) R|^2 / (sum |L|^2 sum |R|^2)
// over runs of neighbouring bins, weighted by the runs' power. Any excitation through a divider
// keeps the channels' ratio nearly the same from bin to bin (a loudspeaker's impedance changes
// slowly against a frame's bin spacing), so channels that both carry it come near 1; a channel
// with its own noise alone is unrelated to the other. 0 when either channel is empty.
double ChannelsCoherence(const float* left, const float* right, const float* rightCalibration, int n) {
    double weightedCoherence = 0, weight = 0;
    std::complex<double> cross = 0;
    double leftSum = 0, rightSum = 0;
    int inRun = 0;
    auto closeRun = [&] {
        if (inRun >= kRunBins / 2 && leftSum > 0 && rightSum > 0) {
            const double runWeight = std::sqrt(leftSum) * std::sqrt(rightSum);
            const double crossSize = std::abs(cross) / runWeight;  // divided first: no overflow
            weightedCoherence += crossSize * crossSize * runWeight;
            weight += runWeight;
        }
        cross = 0;
        leftSum = rightSum = 0;
        inRun = 0;
    };
    for (int k = 1; k < n / 2; ++k) {
        const std::complex<double> l = Bin(left, nullptr, k), r = Bin(right, rightCalibration, k);
        cross += std::conj(l) * r;
        leftSum += std::norm(l);
        rightSum += std::norm(r);
        if (++inRun == kRunBins)
            closeRun();
    }
    closeRun();
    return weight > 0 ? weightedCoherence / weight : 0;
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
    bool leftCarries = false, rightCarries = false;
    if (excitation.kind == FrameExcitation::Kind::Unknown) {
        if (ChannelsCoherence(leftSpectrum, rightSpectrum, rightCalibration, n) > kRelatedChannels) {
            leftCarries = rightCarries = true;
        } else {
            leftCarries = leftPower > kAboveTheOther * rightPower;
            rightCarries = rightPower > kAboveTheOther * leftPower;
        }
    } else {
        leftCarries = CarriesExcitation(leftSpectrum, nullptr, n, excitation, leftPower);
        rightCarries = CarriesExcitation(rightSpectrum, rightCalibration, n, excitation, rightPower);
    }
    if (refChannel)
        return JudgeInputLeads(rightPower, rightCarries, leftPower, leftCarries);
    return JudgeInputLeads(leftPower, leftCarries, rightPower, rightCarries);
}

}  // namespace dunx

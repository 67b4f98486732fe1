// ir/FrDistortionGate.cpp — the distortion analysis's checks and gate positions.
#include "ir/FrDistortionGate.h"

#include "core/PirHeader.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"

namespace {
// Checks whether an impulse response qualifies for the distortion analysis and fills the parameter
// record for it. An empty refusal means yes, and the peak index found on the way is an input of
// FillFrDistParams.
constexpr int kLogSweep = 14;
}  // namespace

std::string FrDistortionRefusal(const PirHeader& header, const float* samples, int count, int* peak) {
    if (header.RecordKind != kRecordImpulseResponse || header.ExcitationType != kLogSweep)
        return "This analysis applies only to IR obtained with;\n - Single channel measurement,\n - Swept-sine excitation !";
    *peak = samples && count > 0 ? FindPeakIndex(samples, count) : -1;
    // With 65,536 samples the middle is 32,768, so peaks from 32,668 to 32,868 pass. The -1 of an
    // empty record fails as well, already by its length.
    const int middle = count / 2;
    if (count <= 65535 || *peak < middle - 100 || *peak > middle + 100)
        return "To use this command:\n - PIR must be recorded with swept-sine length >= 64k\n - and with option: Center "
               "peak of impulse response!";
    return {};
}

void FillFrDistParams(FrDistParams& p, const PirHeader& header, int count, int fftLength, int peak) {
    p.SampleRate = header.SampleRate;
    p.Length = count;
    p.AnalysisLength = fftLength;
    p.WindowLength = fftLength;
    p.PeakIndex = peak;
    p.StartFr = static_cast<float>(header.ExcitationVariant);
    p.EndFr = header.SampleRate / 2.0f;
    // Goes last, since the gates are placed from the values set above.
    p.ComputeHarmonicPositions();
}

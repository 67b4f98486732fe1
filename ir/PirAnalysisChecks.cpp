// ir/PirAnalysisChecks.cpp — the checks of the intelligibility commands.
#include "ir/PirAnalysisChecks.h"

#include "core/PirHeader.h"
#include "ir/PirCommandIds.h"

namespace {

// Decides from a response's header whether an intelligibility or modulation-transfer command may
// open its window, and words the refusal when it may not. The speech commands go by the excitation
// type, its variant and the number of averages, the modulation transfer by the duration alone. An
// empty string means yes, so a new case must return text only to refuse.
constexpr int kSpeechNoise = 5;
constexpr int kLogSweep = 14;
constexpr const char* kStiHeading = "To estimate STI, IR have to be recorded with:";

}  // namespace

std::string PirAnalysisRefusal(int command, const PirHeader& header) {
    const bool averaged = header.NumAverages > 1;
    switch (command) {
    case kFramePirSti:
    case kFramePirStitel:
        if (header.ExcitationType == kLogSweep || header.ExcitationType == kSpeechNoise || averaged)
            return {};
        return std::string(kStiHeading) + "\n\r- PN Speech Noise without averaging (noise dependant response)" +
               "\n\r- Log. Swept-sine without averaging (noise free response)" +
               "\n\r- Periodic noise and MLS with averaging (noise free response)";
    case kFramePirRasti:
        if (header.ExcitationType == kLogSweep || header.ExcitationType == kSpeechNoise || averaged)
            return {};
        return std::string(kStiHeading) + "\n\r- PN Speech Noise without averaging (noise dependant response)" +
               "\n\r- Logarithmic Swept-sine without averaging (noise free response)" +
               "\n\r- Periodic noise and MLS with averaging (noise free response)";
    case kFramePirStipa:
        if (header.ExcitationType == kLogSweep)
            return {};
        // This comes before the averages test, so speech noise with ExcitationVariant 1 is refused
        // even when it was averaged.
        if (header.ExcitationType == kSpeechNoise)
            return header.ExcitationVariant == 1 ? "To estimate STIPA, IR must be recorded with PN Male Speech"
                                                 : std::string();
        if (averaged)
            return {};
        return std::string(kStiHeading) + "\n\r- PN Male Speech without averaging (noise dependant response)" +
               "\n\r- Logarithmic Swept-sine without averaging (noise free response)" +
               "\n\r- Periodic noise and MLS with averaging (noise free response)";
    case kFramePirMtf:
        // The rate test comes first and keeps a zero rate out of the division. 48000 samples at
        // 48000 Hz give 1.0 and pass, 47999 are refused.
        if (header.SampleRate <= 0 || double(header.NumSamples) / header.SampleRate < 1)
            return "Please, record or import impulse response file with duration larger than 1s!";
        return {};
    default: return {};
    }
}

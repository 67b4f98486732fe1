// Tests of what the view's intelligibility and modulation-transfer commands ask of a response
// before their windows open, and the messages that refuse it.
#include "ir/PirAnalysisChecks.h"

#include "core/PirHeader.h"
#include "ir/PirCommandIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Value-initialising the header leaves the fields not set here at zero. The defaults give
// excitation 14 with one average and variant 0, a combination the table below lets through for two
// of the commands.
PirHeader Header(int fs, int n, int excitation = 14, int averages = 1, int variant = 0) {
    PirHeader h{};
    h.SampleRate = fs;
    h.NumSamples = n;
    h.RecordKind = kRecordImpulseResponse;
    h.ExcitationType = excitation;
    h.NumAverages = averages;
    h.ExcitationVariant = variant;
    return h;
}

}  // namespace

TEST(PirAnalysisRefusal, ChecksOfTheIntelligibilityCommands) {
    // The three long texts are compared byte for byte, including the "\n\r" order. This one and
    // the RASTI one differ just in "Log." against "Logarithmic", so they can't share a constant.
    const std::string sti =
        "To estimate STI, IR have to be recorded with:\n\r- PN Speech Noise without averaging (noise dependant response)"
        "\n\r- Log. Swept-sine without averaging (noise free response)\n\r- Periodic noise and MLS with averaging (noise free response)";
    const std::string rasti =
        "To estimate STI, IR have to be recorded with:\n\r- PN Speech Noise without averaging (noise dependant response)"
        "\n\r- Logarithmic Swept-sine without averaging (noise free response)\n\r- Periodic noise and MLS with averaging (noise free response)";
    const std::string stipa =
        "To estimate STI, IR have to be recorded with:\n\r- PN Male Speech without averaging (noise dependant response)"
        "\n\r- Logarithmic Swept-sine without averaging (noise free response)\n\r- Periodic noise and MLS with averaging (noise free response)";
    const std::string female = "To estimate STIPA, IR must be recorded with PN Male Speech";
    struct Case {
        int command, excitation, averages, variant;
        std::string refusal;
    };
    // Excitation 12 shows the averaging rule: refused with one average, accepted with two for STI
    // and with four for STIPA. Excitation 5 shows the variant rule: STIPA refuses variant 1 with
    // its own text but takes 0 and 2, while STI takes variant 1.
    const Case cases[] = {
        {kFramePirSti, 14, 1, 0, ""},      {kFramePirSti, 5, 1, 1, ""},        {kFramePirSti, 12, 2, 0, ""},
        {kFramePirSti, 12, 1, 0, sti},     {kFramePirStitel, 13, 1, 0, sti},   {kFramePirRasti, 3, 1, 0, rasti},
        {kFramePirRasti, 4, 8, 0, ""},     {kFramePirStipa, 14, 1, 0, ""},     {kFramePirStipa, 5, 1, 1, female},
        {kFramePirStipa, 5, 1, 2, ""},     {kFramePirStipa, 5, 1, 0, ""},      {kFramePirStipa, 12, 1, 0, stipa},
        {kFramePirStipa, 12, 4, 0, ""},
    };
    for (const Case& c : cases) {
        // 96000 samples at 48000 Hz last 2 s, well over the one-second limit tested below, so
        // length plays no part in these refusals.
        const PirHeader header = Header(48000, 96000, c.excitation, c.averages, c.variant);
        EXPECT_EQ(PirAnalysisRefusal(c.command, header), c.refusal) << c.command << " " << c.excitation;
    }
    const std::string shortText = "Please, record or import impulse response file with duration larger than 1s!";
    // One sample short of a second is refused, and exactly one second passes, so the limit itself
    // is allowed.
    EXPECT_EQ(PirAnalysisRefusal(kFramePirMtf, Header(48000, 47999)), shortText);
    EXPECT_EQ(PirAnalysisRefusal(kFramePirMtf, Header(48000, 48000)), "");
}

// The Graph Setup dialog without its window: the values it opens with, each refusal of its
// edits, "View all" and what Update and OK change.
#include "impedance/DunxGraphSetup.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpCurve.h"
#include "impedance/ImpedanceGraphModel.h"
#include "impedance/TargetFiles.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace dunx;

namespace {

// The fractions are deliberate: 20.7 and 19999.9 would give 21 and 20000 if rounded, so a test can
// tell cutting from rounding. Phase view is on, so that switching it off shows.
ZPlotSettings Plot() {
    ZPlotSettings z;
    z.ZPlotFrLow = 20.7f;
    z.ZPlotFrHigh = 19999.9f;
    z.ZPlotImpMin = 0.5f;
    z.ZPlotImpMax = 40.25f;
    z.ZPlotViewPhase = 1;
    return z;
}

}  // namespace

TEST(DunxGraphSetup, OpensWithTheFrequenciesCut) {
    ZPlotSettings stored = Plot();
    ImpedanceGraphModel graph(stored);
    // The values go the whole way the dialog takes them, from the model to numbers and then to
    // edit texts. Only the frequencies lose their fractions; the magnitude limits keep theirs, as
    // in 40.25.
    const GraphSetupFields fields = FieldsOf(GraphSetupFromModel(graph));
    EXPECT_EQ(fields.low, "20");
    EXPECT_EQ(fields.high, "19999");
    EXPECT_EQ(fields.max, "40.25");
    EXPECT_EQ(fields.min, "0.5");
    EXPECT_TRUE(fields.viewPhase);
}

TEST(DunxGraphSetup, RefusesEditsOutsideTheirRanges) {
    // The four texts stand in the order max, min, high, low, and viewPhase keeps its default.
    struct Case { GraphSetupFields fields; GraphSetupField failed; const char* message; };
    // The integer fields refuse "2e4" although it is a valid number, and equal limits (10 and 10)
    // are refused like reversed ones, with the failure put on Max. No row has two fields out of
    // range, so the order of the checks is not fixed here.
    const Case cases[] = {
        {{"50", "0", "20000", "20"}, GraphSetupField::None, ""},
        {{"0.0005", "0", "20000", "20"}, GraphSetupField::Max, "Please enter a number between 0.001 and 1e+07."},
        {{"50", "-1", "20000", "20"}, GraphSetupField::Min, "Please enter a number between 0 and 1e+07."},
        {{"50", "0", "9", "5"}, GraphSetupField::High, "Please enter an integer between 10 and 100000."},
        {{"50", "0", "20000", "50001"}, GraphSetupField::Low, "Please enter an integer between 1 and 50000."},
        {{"50", "0", "2e4", "20"}, GraphSetupField::High, "Please enter an integer."},
        {{"abc", "0", "20000", "20"}, GraphSetupField::Max, "Please enter a number."},
        {{"10", "10", "20000", "20"}, GraphSetupField::Max, "Max value must be greater than min value!"},
        {{"5", "7", "20000", "20"}, GraphSetupField::Max, "Max value must be greater than min value!"},
        // Low at or above high is no refusal: the frequencies are then left as they are.
        {{"50", "0", "100", "200"}, GraphSetupField::None, ""},
    };
    for (const Case& c : cases) {
        GraphSetupValues values;
        // The field and the message start out as success leaves them, so the accepted rows also
        // show that ReadGraphSetup reports nothing when it returns true.
        GraphSetupField failed = GraphSetupField::None;
        std::string message;
        const bool ok = ReadGraphSetup(c.fields, &values, &failed, &message);
        SCOPED_TRACE(c.fields.max + "/" + c.fields.min + "/" + c.fields.high + "/" + c.fields.low);
        EXPECT_EQ(ok, c.failed == GraphSetupField::None);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(message, c.message);
    }
}

TEST(DunxGraphSetup, ViewAllTakesTheCurvesRange) {
    struct Case { std::vector<float> frequencies; int low, high; };
    // The range is widened to whole hertz: 12.7 goes down to 12 and 19999.6 up to 20000, so no
    // point at the edges is cut off. The empty curve ends with low 1 above high 0, a pair that
    // ApplyGraphSetup would leave unapplied.
    const Case cases[] = {
        {{12.7f, 100, 19999.6f}, 12, 20000},
        {{0.4f, 100, 96000}, 1, 50000},  // a low of 0 becomes 1, a high above 50000 becomes 50000
        {{}, 1, 0},                       // no points: both 0, then the low goes up to 1
    };
    for (const Case& c : cases) {
        CImpCurve curve;
        // The count must match the frequencies copied below, as it tells how much of the array is
        // valid. Magnitude and phase are not set, since the range depends on frequency alone.
        curve.count = static_cast<int>(c.frequencies.size());
        std::copy(c.frequencies.begin(), c.frequencies.end(), curve.frequency);
        // No row expects -1, so an output left unwritten fails the test.
        int low = -1, high = -1;
        ViewAllFrequencies(curve, &low, &high);
        EXPECT_EQ(low, c.low) << curve.count;
        EXPECT_EQ(high, c.high) << curve.count;
    }
}

TEST(DunxGraphSetup, UpdateAndOkApplyWithoutStoring) {
    struct Case { bool withPhase; int low, high; float expectLow, expectHigh; bool expectPhase; };
    // Without withPhase the graph keeps the phase view it opened with, though the values say off.
    // In the third row low equals high, so the frequencies stay at 20.7 and 19999.9 while the
    // magnitude limits and the phase are still applied.
    for (Case c : {Case{false, 10, 1000, 10, 1000, true}, Case{true, 10, 1000, 10, 1000, false},
                   Case{true, 1000, 1000, 20.7f, 19999.9f, false}}) {
        // Each case gets its own settings and model, because the third row relies on the opening
        // frequencies and the first on the opening phase view.
        ZPlotSettings stored = Plot();
        ImpedanceGraphModel graph(stored);
        GraphSetupValues values;
        values.max = 12.5;
        values.min = 2;
        values.low = c.low;
        values.high = c.high;
        values.viewPhase = false;
        ApplyGraphSetup(values, graph, c.withPhase);
        SCOPED_TRACE(testing::Message() << c.withPhase << " " << c.low << ".." << c.high);
        EXPECT_FLOAT_EQ(graph.MagnitudeMax(), 12.5f);
        EXPECT_FLOAT_EQ(graph.MagnitudeMin(), 2);
        EXPECT_FLOAT_EQ(graph.LowFrequency(), c.expectLow);
        EXPECT_FLOAT_EQ(graph.HighFrequency(), c.expectHigh);
        EXPECT_EQ(graph.PhaseView(), c.expectPhase);
        // The limits of the next start are those the stepping and the fit stored.
        EXPECT_FLOAT_EQ(stored.ZPlotImpMax, 40.25f);
        // In the first two rows the graph's low is now 10, so an unchanged 20.7 here shows that
        // applying does not write back to the settings.
        EXPECT_FLOAT_EQ(stored.ZPlotFrLow, 20.7f);
    }
}

TEST(TargetFiles, ZmaTargetsGoToTheTextReader) {
    TempFolder folder;
    const std::string path = (folder / "driver.ZMA").string();
    // The upper-case ending, the comment line and the CRLF line ends must all be accepted. The
    // columns are frequency, magnitude and phase, and the numbers are exact in binary floats, so
    // the vectors can be compared with ==.
    WriteWholeFile(path, "* header line\r\n20 6.5 -3\r\n40 7.25 10.5\r\n80 9 20.25\r\n");
    RecordingMessages messages;
    std::vector<float> f, m, p;
    ASSERT_TRUE(ReadTargetPoints(path, f, m, p));
    EXPECT_EQ(f, (std::vector<float>{20, 40, 80}));
    EXPECT_EQ(m, (std::vector<float>{6.5f, 7.25f, 9}));
    EXPECT_EQ(p, (std::vector<float>{-3, 10.5f, 20.25f}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(TargetFiles, OtherEndingsAreRefused) {
    RecordingMessages messages;
    std::vector<float> f, m, p;
    // The test creates no such file: the refusal comes from the ending of the name, with one
    // message and no points added.
    EXPECT_FALSE(ReadTargetPoints("curve.txt", f, m, p));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Wrong impedance file type!"}));
    EXPECT_TRUE(f.empty());
}

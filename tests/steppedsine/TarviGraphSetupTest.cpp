// The Graph Setup dialog's rules without the dialog: its refusals, Update writing to the view
// and the stored settings at once, OK writing only the stored settings with the impedance
// limits in order, and frequency limits that are kept when low is not below high.
#include "steppedsine/TarviGraphSetup.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

using namespace tarvi;

namespace {

class TarviGraphSetupTest : public ::testing::Test {
protected:
    // The settings outlive a single test, so each one starts from the defaults and cannot see
    // values stored by another.
    void SetUp() override { InitAllTarviSettings(); }
    // This returns the live settings and not a copy, so a view built on it and the Apply functions
    // work on the same object the tests inspect.
    TarviGraphSettings& Stored() { return *GetTarviGraphSettings(); }
};

}  // namespace

TEST_F(TarviGraphSetupTest, OpensWithTheViewAndRefusesEditsOutsideTheirRanges) {
    TarviGraphModel view(Stored());
    // The frequency fields take whole numbers, so the fraction is cut off and not rounded: 20.7
    // shows as 20 and 19999.9 as 19999.
    view.SetFrequencyRange(20.7f, 19999.9f);
    const TarviGraphSetupFields start = FieldsOf(SetupFromView(view, Stored()));
    EXPECT_EQ(start.low, "20");
    EXPECT_EQ(start.high, "19999");
    EXPECT_EQ(start.top, "20");
    EXPECT_EQ(start.range, "50");

    struct Case {
        // A pointer to member names the one edit field a case spoils, so a single loop can cover
        // all six.
        std::string TarviGraphSetupFields::*edit;
        std::string text;
        TarviSetupField failed;
        std::string message;
    };
    // Each field can fail in two ways with different messages: text that is no number of the
    // wanted kind, such as 12.5 for a frequency, or a number outside its range, such as 50001.
    const Case cases[] = {
        {&TarviGraphSetupFields::top, "300.5", TarviSetupField::Top, "Please enter a number between -300 and 300."},
        {&TarviGraphSetupFields::range, "0.05", TarviSetupField::Range, "Please enter a number between 0.1 and 200."},
        {&TarviGraphSetupFields::high, "12.5", TarviSetupField::High, "Please enter an integer."},
        {&TarviGraphSetupFields::low, "50001", TarviSetupField::Low, "Please enter an integer between 1 and 50000."},
        {&TarviGraphSetupFields::impedanceMax, "-1", TarviSetupField::Max,
         "Please enter a number between 0 and 1e+07."},
        {&TarviGraphSetupFields::impedanceMin, "x", TarviSetupField::Min, "Please enter a number."},
    };
    for (const Case& c : cases) {
        // Starting again from valid fields leaves one bad edit per case, so the reported field
        // cannot come from an earlier one.
        TarviGraphSetupFields fields = start;
        fields.*c.edit = c.text;
        TarviGraphSetupValues values;
        TarviSetupField failed = TarviSetupField::None;
        std::string message;
        EXPECT_FALSE(ReadTarviGraphSetup(fields, &values, &failed, &message)) << c.text;
        EXPECT_EQ(failed, c.failed) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST_F(TarviGraphSetupTest, UpdateChangesTheViewAndKeepsFrequenciesWhenLowIsNotBelowHigh) {
    TarviGraphModel view(Stored());
    TarviGraphSetupValues v = SetupFromView(view, Stored());
    v.range = 30;
    v.top = 10;
    v.plotType = kPlotMagnitudeDistortion;
    v.show[kCurveThd] = true;
    // Equal limits are the boundary case: low has to be strictly below high. Both frequencies are
    // then dropped, while the other values of the same update still take effect.
    v.low = 500;
    v.high = 500;
    // The maximum is below the minimum on purpose, to show that Update does not swap them.
    v.impedanceMax = 5;
    v.impedanceMin = 50;
    ApplySetupUpdate(v, Stored(), view);
    EXPECT_FLOAT_EQ(view.LevelRange(), 30.0f);
    EXPECT_FLOAT_EQ(Stored().FRplotDBrange, 30.0f);
    EXPECT_FLOAT_EQ(view.LevelTop(), 10.0f);
    EXPECT_EQ(view.PlotType(), kPlotMagnitudeDistortion);
    EXPECT_TRUE(view.Shows(kCurveThd));
    EXPECT_EQ(Stored().FRplotviewTHD, 1);
    EXPECT_FLOAT_EQ(view.LowFrequency(), 20.0f);  // low = high: kept, without a message
    EXPECT_FLOAT_EQ(view.HighFrequency(), 20000.0f);
    EXPECT_FLOAT_EQ(Stored().FRplotFrLow, 20.0f);
    // The view takes the impedance limits as typed; only OK puts them in order.
    EXPECT_FLOAT_EQ(view.ImpedanceMax(), 5.0f);
    // Unlike the level range, the impedance limits are not stored by Update, so the default of 100
    // remains.
    EXPECT_FLOAT_EQ(Stored().impedanceMax, 100.0f);
}

TEST_F(TarviGraphSetupTest, OkStoresOnlyTheSettingsWithTheImpedanceLimitsInOrder) {
    TarviGraphModel view(Stored());
    TarviGraphSetupValues v = SetupFromView(view, Stored());
    v.low = 50;
    v.high = 5000;
    v.range = 15;
    v.units = 2;
    // Entered the wrong way round, 2 and 40 are swapped before they are stored, giving a maximum
    // of 40 and a minimum of 2.
    v.impedanceMax = 2;
    v.impedanceMin = 40;
    // OK is not given the view at all, so an open graph keeps its old limits until
    // CopyFromSettings is called.
    ApplySetupOk(v, Stored());
    EXPECT_FLOAT_EQ(Stored().FRplotFrLow, 50.0f);
    EXPECT_FLOAT_EQ(Stored().FRplotFrHigh, 5000.0f);
    EXPECT_FLOAT_EQ(Stored().FRplotDBrange, 15.0f);
    EXPECT_EQ(Stored().plotSPLunits, 2);
    EXPECT_FLOAT_EQ(Stored().impedanceMax, 40.0f);
    EXPECT_FLOAT_EQ(Stored().impedanceMin, 2.0f);
    EXPECT_FLOAT_EQ(view.LowFrequency(), 20.0f);  // the view follows when the caller copies
    view.CopyFromSettings();
    EXPECT_FLOAT_EQ(view.LowFrequency(), 50.0f);
    EXPECT_EQ(view.Units(), 2);
    EXPECT_FLOAT_EQ(view.ImpedanceMin(), 2.0f);
}

TEST_F(TarviGraphSetupTest, DefaultShowsTheDefaultsWithoutStoringThem) {
    // Both values differ from the defaults, so the checks at the end would notice if showing the
    // defaults had overwritten them.
    Stored().FRplotDBtop = 70;
    Stored().FRplotview4th = 1;
    // The dialog's values are built from the separate default settings, so pressing Default and
    // then cancelling would leave the stored ones as they are.
    const TarviGraphSetupValues shown = SetupFromSettings(*GetDefaultTarviGraphSettings());
    EXPECT_DOUBLE_EQ(shown.top, 20);
    EXPECT_FALSE(shown.show[kCurveD4]);
    EXPECT_TRUE(shown.show[kCurveD2]);
    EXPECT_FLOAT_EQ(Stored().FRplotDBtop, 70.0f);
    EXPECT_EQ(Stored().FRplotview4th, 1);
}

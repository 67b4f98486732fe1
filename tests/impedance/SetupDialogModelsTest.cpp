// tests/impedance/SetupDialogModelsTest.cpp — Dunx's set-up dialogs without windows: what
// Measurement Setup shows, refuses and stores, the cable compensation's units, the colour
// dialog's sets and defaults, and which program opens the desktop's sound settings.
#include "impedance/DesktopSoundSettings.h"
#include "impedance/DunxColorSetup.h"
#include "impedance/DunxSettings.h"
#include "impedance/SetupDialogModels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// Inside Dunx's namespace its names come before the shared ones of the same spelling.
namespace dunx {
namespace {

// These tests change settings reached through free functions such as SetGridStyle and
// GetBwGraphColors, so what one test writes would still be there for the next. InitDunxSettings
// therefore runs on both sides of each test: before it, for a known start, and after it, for
// whatever runs next in the same process.
class SetupDialogModels : public ::testing::Test {
protected:
    void SetUp() override { InitDunxSettings(); }
    void TearDown() override { InitDunxSettings(); }
};

// The record keeps times in seconds and the dialog shows milliseconds, so 0.25 becomes "250" and
// 0.0125 becomes "12.5". Rates, FFT lengths and resolutions turn into list positions, so a change
// in the order of those lists breaks the indices expected here.
TEST_F(SetupDialogModels, MeasurementSetupShowsTheStoredRecordInTheDialogsUnits) {
    ImpMeasurementSettings s;
    s.RefChannel = 0;
    s.ReferenceResistor = 47.5f;
    s.SampleRate = 96000;
    s.FFTLength = 131072;
    s.SwResolution = 48;
    s.IntgTime = 0.25f;
    s.TransitTime = 0.0125f;
    s.IntraDelay = 0;
    s.AvgType = 2;
    s.NumAverages = 16;
    s.FrAveraging = 1;
    const MeasurementSetup m = MeasurementSetupOf(s, false);
    EXPECT_EQ(m.refChannel, 0);
    EXPECT_EQ(m.sampleRateIndex, 8);
    EXPECT_EQ(m.fftSizeIndex, 2);
    EXPECT_EQ(m.resolutionIndex, 1);  // "1/48 octave"
    EXPECT_EQ(m.avgType, 2);
    EXPECT_TRUE(m.asynchronousAveraging);
    EXPECT_FALSE(m.muteSwitchOff);
    // The order is that of SetupEdit: resistor, high cut-off, low cut-off, integration time,
    // transit time, intra delay, averages. The cut-offs were not set above, so "20000" and "20"
    // are the record's own initial values.
    const SetupEditTexts expected = {"47.5", "20000", "20", "250", "12.5", "0", "16"};
    EXPECT_EQ(SetupEditTextsOf(m), expected);

    // Every increment from 48 points per octave up shows the finer item.
    for (int resolution : {24, 47, 48, 96}) {
        s.SwResolution = resolution;
        EXPECT_EQ(MeasurementSetupOf(s, true).resolutionIndex, resolution >= 48 ? 1 : 0) << resolution;
    }
}

// Each case spoils a single edit of an otherwise acceptable set, so the edit and the message
// reported can only come from that one.
TEST_F(SetupDialogModels, MeasurementSetupRefusesTheFirstEditOutsideItsRange) {
    struct Case {
        SetupEdit edit;
        const char* text;
        const char* message;
    };
    // Text that is no number at all gets a different message from a number out of range, and
    // trailing words count as no number ("8 ohm"). The average count also refuses a fraction that
    // lies within its limits, as "12.5" does. The times are judged in milliseconds, so "0.5" is
    // below the integration time's minimum of 1.
    const Case cases[] = {
        {SetupEdit::ReferenceResistor, "0.05", "Please enter a number between 0.1 and 100000."},
        {SetupEdit::ReferenceResistor, "8 ohm", "Please enter a number."},
        {SetupEdit::HighCutOff, "100001", "Please enter a number between 2 and 100000."},
        {SetupEdit::LowCutOff, "1.9", "Please enter a number between 2 and 50000."},
        {SetupEdit::LowCutOff, "50001", "Please enter a number between 2 and 50000."},
        {SetupEdit::IntgTime, "0.5", "Please enter a number between 1 and 4000."},
        {SetupEdit::TransitTime, "2000.5", "Please enter a number between 0 and 2000."},
        {SetupEdit::IntraDelay, "-1", "Please enter a number between 0 and 2000."},
        {SetupEdit::NumAverages, "0", "Please enter an integer between 1 and 10000."},
        {SetupEdit::NumAverages, "12.5", "Please enter an integer."},
    };
    const MeasurementSetup start = MeasurementSetupOf(*GetImpMeasurementSettings(), true);
    for (const Case& c : cases) {
        SetupEditTexts texts = SetupEditTextsOf(start);
        // The enumerator's value is the index into the texts, so SetupEdit and the text array must
        // keep the same order.
        texts[std::size_t(c.edit)] = c.text;
        MeasurementSetup read = start;
        read.referenceResistor = -1;  // a value that shows whether a refusal wrote anything
        SetupEdit failed = SetupEdit::NumAverages;
        std::string message;
        EXPECT_FALSE(ReadSetupEdits(texts, &read, &failed, &message)) << c.text;
        EXPECT_EQ(failed, c.edit) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(read.referenceResistor, -1) << c.text;
    }

    // Two wrong edits: the one read first is named.
    SetupEditTexts texts = SetupEditTextsOf(start);
    // The later edit is spoiled first on purpose: the edit named must follow the reading order, in
    // which HighCutOff comes before IntraDelay, and not the order of these assignments.
    texts[std::size_t(SetupEdit::IntraDelay)] = "-5";
    texts[std::size_t(SetupEdit::HighCutOff)] = "1";
    MeasurementSetup read = start;
    SetupEdit failed = SetupEdit::NumAverages;
    std::string message;
    EXPECT_FALSE(ReadSetupEdits(texts, &read, &failed, &message));
    EXPECT_EQ(failed, SetupEdit::HighCutOff);

    // The limits themselves are taken.
    texts = {"0.1", "100000", "2", "1", "0", "2000", "10000"};
    // A mix of lower and upper limits, one per edit: 0.1 is the smallest resistor, 100000 the
    // highest high cut-off and 10000 the largest average count. Both ends of a range are
    // inclusive.
    ASSERT_TRUE(ReadSetupEdits(texts, &read, &failed, &message)) << message;
    EXPECT_DOUBLE_EQ(read.referenceResistor, 0.1);
    EXPECT_EQ(read.numAverages, 10000);
}

// Follows the path of OK: ReadSetupEdits fills the typed numbers into the model, whose list
// choices and switches are set directly, and ApplyMeasurementSetup then writes the model to the
// record and the flags.
TEST_F(SetupDialogModels, OkStoresEveryFieldInTheRecordsUnits) {
    ImpMeasurementSettings s;
    // The resolution, ExtraSkip and the mute flag start at values other than those expected at the
    // end, so a field that is never written fails the test.
    s.SwResolution = 48;
    s.ExtraSkip = 0;
    DunxFlags flags;
    flags.MuteGenSwitchOff = 1;
    MeasurementSetup m = MeasurementSetupOf(s, true);
    m.resolutionIndex = 0;  // "1/24 octave"
    m.refChannel = 0;
    m.sampleRateIndex = 5;
    m.fftSizeIndex = 1;
    m.avgType = 1;
    m.asynchronousAveraging = true;
    m.muteSwitchOff = false;
    SetupEditTexts texts = {"8.2", "5000", "10", "350", "20", "75", "12"};
    SetupEdit failed;
    std::string message;
    ASSERT_TRUE(ReadSetupEdits(texts, &m, &failed, &message)) << message;
    ApplyMeasurementSetup(m, s, flags);
    EXPECT_EQ(s.SwResolution, 24);
    EXPECT_EQ(s.RefChannel, 0);
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.FFTLength, 65536);
    EXPECT_EQ(s.AvgType, 1);
    EXPECT_EQ(s.FrAveraging, 1);
    EXPECT_EQ(s.NumAverages, 12);
    EXPECT_FLOAT_EQ(s.ReferenceResistor, 8.2f);
    EXPECT_FLOAT_EQ(s.HighCutOffHz, 5000);
    EXPECT_FLOAT_EQ(s.LowCutOffHz, 10);
    // Milliseconds go back to seconds: "350" is stored as 0.35, "20" as 0.02 and "75" as 0.075.
    EXPECT_FLOAT_EQ(s.IntgTime, 0.35f);
    EXPECT_FLOAT_EQ(s.TransitTime, 0.02f);
    EXPECT_FLOAT_EQ(s.IntraDelay, 0.075f);
    EXPECT_EQ(s.ExtraSkip, 1);
    EXPECT_EQ(flags.MuteGenSwitchOff, 0);

    // A stored record shown and stored again is the same record.
    ImpMeasurementSettings again = s;
    ApplyMeasurementSetup(MeasurementSetupOf(s, false), again, flags);
    // A comparison of bytes allows no rounding drift: a time turned from seconds to milliseconds
    // and back must give the identical float.
    EXPECT_EQ(std::memcmp(&again, &s, sizeof s), 0);
}

// The mute choice is stored in DunxFlags, not in the measurement record, so a defaults record has
// no value for it and the one shown is carried over.
TEST_F(SetupDialogModels, DefaultTakesTheDefaultsRecordButKeepsTheMuteChoice) {
    ImpMeasurementSettings defaults;
    defaults.ReferenceResistor = 10;
    defaults.SwResolution = 48;
    for (bool mute : {false, true}) {
        MeasurementSetup shown = MeasurementSetupOf(ImpMeasurementSettings{}, mute);
        shown.numAverages = 3;
        const MeasurementSetup d = MeasurementSetupDefaults(shown, defaults);
        EXPECT_EQ(d.muteSwitchOff, mute);
        EXPECT_EQ(d.referenceResistor, 10);
        EXPECT_EQ(d.resolutionIndex, 1);
        // The 3 set in the shown model is replaced by the count the defaults record starts with.
        EXPECT_EQ(d.numAverages, 100);
    }
}

TEST_F(SetupDialogModels, CableInductanceIsEditedInNanohenryAndStoredInHenry) {
    CableCompSettings settings;
    CableComp cable = CableCompOf(settings);
    CableEdit failed;
    std::string message;
    ASSERT_TRUE(ReadCableEdits({"0.35", "250"}, &cable, &failed, &message)) << message;
    cable.enabled = true;
    ApplyCableComp(cable, settings);
    // 250 nH times 1e-9 is 2.5e-7 H. Reopening the dialog below must give "250" again, with no
    // digits left over from the conversion.
    EXPECT_DOUBLE_EQ(settings.CableL, 2.5e-7);
    EXPECT_DOUBLE_EQ(settings.CableR, 0.35);
    EXPECT_EQ(settings.enabled, 1);
    const CableEditTexts reopened = CableEditTextsOf(CableCompOf(settings));
    EXPECT_EQ(reopened[0], "0.35");
    EXPECT_EQ(reopened[1], "250");

    struct Case {
        CableEditTexts texts;
        CableEdit failed;
        const char* message;
    };
    // The upper limits are each exceeded by 1. An empty edit is refused and not read as 0.
    const Case cases[] = {
        {{"-0.1", "0"}, CableEdit::Resistance, "Please enter a number between 0 and 1e+07."},
        {{"10000001", "0"}, CableEdit::Resistance, "Please enter a number between 0 and 1e+07."},
        {{"1", "100000001"}, CableEdit::Inductance, "Please enter a number between 0 and 1e+08."},
        {{"1", ""}, CableEdit::Inductance, "Please enter a number."},
    };
    for (const Case& c : cases) {
        CableComp read = cable;
        EXPECT_FALSE(ReadCableEdits(c.texts, &read, &failed, &message)) << c.texts[0] << " " << c.texts[1];
        EXPECT_EQ(failed, c.failed) << c.texts[0];
        EXPECT_EQ(message, c.message) << c.texts[0];
        // The refused model still holds the inductance it was copied with.
        EXPECT_EQ(read.inductanceNh, cable.inductanceNh);
    }
}

TEST_F(SetupDialogModels, ColorSetupEditsOnlyItsOwnSet) {
    // A copy, not the pointer, so that the comparison at the end can detect a write to the normal
    // set.
    const GraphColors normal = *GetGraphColors();
    GetBwGraphColors()->graphBkg = Rgb(10, 20, 30);
    SetGridStyle(2);
    // Built after the changes above, because the model has to pick up the current colours and grid
    // style; style 2 reads as dotted and 0 as solid.
    DunxColorSetup bw(true);
    EXPECT_TRUE(bw.DottedGrid());
    EXPECT_EQ(bw.Swatch(0), Rgb(10, 20, 30));  // "Graph Background"
    bw.SetSwatch(2, Rgb(1, 2, 3));              // "Plot pen color 1"
    bw.SetDottedGrid(false);
    bw.Apply();
    EXPECT_EQ(GetBwGraphColors()->plot1, Rgb(1, 2, 3));
    EXPECT_EQ(GetGridStyle(), 0);
    EXPECT_EQ(std::memcmp(GetGraphColors(), &normal, sizeof normal), 0);

    // Each swatch edits its own field.
    DunxColorSetup edit(false);
    // Every swatch gets a different colour, so if two swatches shared a field, one colour would
    // overwrite the other and the set collected below would be smaller than the swatch count.
    for (int i = 0; i < kColorSwatchCount; ++i)
        edit.SetSwatch(i, Rgb(i, 100 + i, 200));
    edit.SetDottedGrid(true);
    edit.Apply();
    std::set<ColorRef> written;
    for (const ColorSwatch& swatch : ColorSwatches())
        written.insert(GetGraphColors()->*swatch.field);
    EXPECT_EQ(written.size(), std::size_t(kColorSwatchCount));
    EXPECT_EQ(GetGraphColors()->graphBkg, Rgb(0, 100, 200));
    EXPECT_EQ(GetGraphColors()->marker, Rgb(9, 109, 200));
    EXPECT_EQ(GetGridStyle(), 2);
}

// Apply is not called here: the grid style read at the end must have been changed by Default
// itself.
TEST_F(SetupDialogModels, ColorDefaultRestoresTheEditedSetsDefaultsAndASolidGridAtOnce) {
    for (bool bw : {false, true}) {
        SetGridStyle(2);
        DunxColorSetup setup(bw);
        setup.SetSwatch(0, Rgb(7, 7, 7));
        setup.Default();
        EXPECT_EQ(setup.Swatch(0), bw ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) << bw;
        EXPECT_EQ(setup.Swatch(2), bw ? Rgb(0, 0, 0) : Rgb(0, 255, 0)) << bw;
        EXPECT_FALSE(setup.DottedGrid());
        EXPECT_EQ(GetGridStyle(), 0) << "before any OK";
    }
}

// The lookup of installed programs is passed in as a function, so the result does not depend on
// the machine running the test. An empty command means that nothing suitable was found.
TEST(DesktopSoundSettings, PrefersTheMixerThenTheConsoleMixerInATerminal) {
    using Command = std::vector<std::string>;
    struct Case {
        std::set<std::string> installed;
        Command command;
    };
    const Case cases[] = {
        {{"pavucontrol", "alsamixer", "x-terminal-emulator"}, {"pavucontrol"}},
        {{"alsamixer", "x-terminal-emulator", "xterm"}, {"x-terminal-emulator", "-e", "alsamixer"}},
        {{"alsamixer", "xterm"}, {"xterm", "-e", "alsamixer"}},
        {{"x-terminal-emulator", "xterm"}, {}},  // no mixer to run in them
        {{"alsamixer"}, {}},                     // no terminal to run it in
        {{}, {}},
    };
    for (const Case& c : cases) {
        const Command command =
            SoundSettingsCommand([&](const std::string& program) { return c.installed.count(program) > 0; });
        EXPECT_EQ(command, c.command) << c.installed.size();
    }
}

}  // namespace
}  // namespace dunx

// The spectrum-analysis and generator setup dialogs in numbers: what they show, the range
// checks of OK with their messages, what OK stores, and the RMS voltage text.
#include "audio/SetupDlgModel.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Tests the logic of the two setup dialogs as plain functions, with no window. The load functions
// turn a settings record into list indexes and edit texts; the store functions check the texts and
// write the record back, or leave a message and the record untouched. The analysis store answers
// true or false, while the generator store returns 0 or the id of the refused edit. An accepted
// generator store also sets the process-wide dither and noise peak level, which the tests read
// back.
TEST(AnalysisSetupDlg, ShowsTheRecordAndStoresTheChoice)
{
    AnalyzerSettings record;
    record.InputChannel = 1;
    record.FftLength = 32768;
    record.WindowType = 6;
    record.SampleRate = 96000;
    record.AveragingType = 3;
    record.NumAverages = 17;
    const AnalysisSetupValues shown = LoadAnalysisSetup(record);
    EXPECT_EQ(shown.InputChannel, 1);
    // The index is checked through the item it selects, so an index and a list that drift apart
    // fail together.
    EXPECT_EQ(AnalysisFftItems()[shown.FftIndex], "32768");
    EXPECT_EQ(AnalysisWindowItems()[shown.Window], "FlatTop");
    EXPECT_EQ(AnalysisRateItems()[shown.RateIndex], "96000");
    EXPECT_EQ(AnalysisAveragingItems()[shown.Averaging], "Peak Hold");
    EXPECT_EQ(shown.NumAverages, 17);

    AnalysisSetupValues chosen = shown;
    chosen.FftIndex = 5;  // "131072"
    chosen.RateIndex = 0; // "8000"
    chosen.Window = 1;
    chosen.Averaging = 1;
    chosen.InputChannel = 0;
    std::string message;
    // The count goes in as the edit's text, and it is this text that is stored: chosen.NumAverages
    // still holds 17 while the record gets 250. Spaces around the number are accepted.
    ASSERT_TRUE(StoreAnalysisSetup(chosen, " 250 ", &record, &message));
    EXPECT_EQ(record.FftLength, 131072);
    EXPECT_EQ(record.SampleRate, 8000);
    EXPECT_EQ(record.WindowType, 1);
    EXPECT_EQ(record.AveragingType, 1);
    EXPECT_EQ(record.InputChannel, 0);
    EXPECT_EQ(record.NumAverages, 250);
}

TEST(AnalysisSetupDlg, LengthOutsideTheListShowsNoChoiceAndStoresTheFallback)
{
    AnalyzerSettings record;
    record.FftLength = 262144;  // valid for the record, not offered here
    const AnalysisSetupValues shown = LoadAnalysisSetup(record);
    // With -1 there is no item to look up, so the index must not be used on the list unchecked.
    EXPECT_EQ(shown.FftIndex, -1);
    std::string message;
    // Nothing was changed between load and store, yet the record's 262144 is replaced by the
    // fallback.
    ASSERT_TRUE(StoreAnalysisSetup(shown, "100", &record, &message));
    EXPECT_EQ(record.FftLength, 8192);
}

TEST(AnalysisSetupDlg, BadAverageCountIsRefusedAndNothingStored)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The first two counts are whole numbers one step outside the range and get the range message;
    // the other three do not read as integers and get the shorter one.
    for (Case c : {Case{"0", "Please enter an integer between 1 and 100000."},
                   Case{"100001", "Please enter an integer between 1 and 100000."},
                   Case{"12x", "Please enter an integer."}, Case{"", "Please enter an integer."},
                   Case{"2.5", "Please enter an integer."}}) {
        SCOPED_TRACE(c.text);
        AnalyzerSettings record;
        const AnalyzerSettings before = record;
        AnalysisSetupValues chosen = LoadAnalysisSetup(record);
        chosen.FftIndex = 0;
        std::string message;
        EXPECT_FALSE(StoreAnalysisSetup(chosen, c.text, &record, &message));
        EXPECT_EQ(message, c.message);
        // Comparing the bytes covers every field without naming it, so a field added later is
        // covered too.
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
}

TEST(GenSetupDlg, RmsVoltageTextInItsThreeForms)
{
    struct Case {
        double levelDb;
        const char* opening;
        const char* refresh;
    };
    // 2000 mV full scale is 1.4142 V rms at 0 dBFS.
    for (Case c : {Case{-20, "RMS Voltage:0.1414 V", "RMS Voltage: 0.1414 V"},
                   Case{-40, "Out RMS Voltage:14.142 mV", "RMS Voltage: 14.142 mV"},
                   Case{-100, "RMS Voltage:14.142 uV", "RMS Voltage: 14.142 uV"},
                   Case{0, "RMS Voltage:1.4142 V", "RMS Voltage: 1.4142 V"}}) {
        SCOPED_TRACE(c.levelDb);
        EXPECT_EQ(GenRmsVoltageText(2000, c.levelDb), c.opening);
        EXPECT_EQ(GenRmsVoltageRefreshText(2000, c.levelDb), c.refresh);
    }
}

// The delta runs against the level: -1 raises it by one decibel and 1 lowers it. The result is
// then held between low and high.
TEST(GenSetupDlg, SpinsStepOneDecibelWithinTheirLimits)
{
    struct Case {
        double level;
        int delta;
        double low, high, expected;
    };
    for (Case c : {Case{0, -1, -100, 0, 0},        // raising at 0 dBFS keeps 0
                   Case{-100, 1, -100, 0, -100},   // lowering at -100 keeps -100
                   Case{-20, -1, -100, 0, -19}, Case{-20, 1, -100, 0, -21},
                   Case{-150, -1, -100, 0, -100},  // the edit took -150: the spin holds it
                   Case{-50, 1, -50, 0, -50}, Case{-3.5, -1, -50, 0, -2.5}}) {
        EXPECT_DOUBLE_EQ(SpinLevel(c.level, c.delta, c.low, c.high), c.expected)
            << c.level << " " << c.delta;
    }
}

TEST(GenSetupDlg, FieldsShowTheRecord)
{
    GeneratorSettings record;
    record.SineFr = 997.5f;
    record.MultitoneRes = 6;
    record.SpeechType = 2;
    record.DitherType = 3;
    const GenSetupFields f = LoadGenSetupFields(record);
    EXPECT_EQ(f.SineFr, "997.5");
    // This and the next two values were not set above: they are what a fresh GeneratorSettings
    // holds, so changing those defaults means changing the texts here.
    EXPECT_EQ(f.SineLevel, "-3");
    EXPECT_EQ(f.UserF1, "19000");
    EXPECT_EQ(f.PinkCutOff, "20");
    // Index and record value are one apart, so 6 per octave is the sixth item, at index 5.
    EXPECT_EQ(GenMultitoneResItems()[f.MultitoneResIndex], "6 per octave");
    EXPECT_EQ(GenSpeechItems()[f.SpeechType], "Male[2020]");
    EXPECT_EQ(GenDitherItems()[f.Dither], "20-bit");
    EXPECT_EQ(f.TwoSineType, 0);
}

// Starts from a loaded set of fields and gives the edits and choices new values that are all
// within range, then stores twice: once with dither on and once with it off.
TEST(GenSetupDlg, OkStoresEveryFieldAndSetsTheGenerator)
{
    GeneratorSettings record;
    GenSetupFields f = LoadGenSetupFields(record);
    f.SineFr = "1234.5";
    f.SineLevel = "-150";  // the edit takes down to -200
    f.UserF1 = "100";
    f.UserF2 = "200";
    f.UserRatio = "0.5";
    f.PinkCutOff = "40";
    f.NoiseLevel = "-12";
    f.MultitoneLow = "50";
    f.MultitoneHigh = "16000";
    f.Dither = 2;
    f.TwoSineType = 2;
    f.SpeechType = 1;
    f.MultitoneType = 3;
    f.MultitoneResIndex = 11;
    f.UseFilter = true;
    std::string message;
    ASSERT_EQ(StoreGenSetupFields(f, &record, &message), 0) << message;
    EXPECT_EQ(record.SineFr, 1234.5f);
    EXPECT_EQ(record.SineLevelFS, -150.0f);
    EXPECT_EQ(record.SineFr1User, 100.0f);
    EXPECT_EQ(record.SineFr2User, 200.0f);
    EXPECT_EQ(record.TwoSineRatioUser, 0.5f);
    EXPECT_EQ(record.PinkCutOff, 40.0f);
    EXPECT_EQ(record.Level, -12.0f);
    EXPECT_EQ(record.MultitoneFlow, 50.0f);
    EXPECT_EQ(record.MultitoneFhigh, 16000.0f);
    EXPECT_EQ(record.DitherType, 2);
    EXPECT_EQ(record.TwoSineType, 2);
    EXPECT_EQ(record.SpeechType, 1);
    EXPECT_EQ(record.MultitoneType, 3);
    // Index 11 is stored as 12, the reverse of the shift made on loading.
    EXPECT_EQ(record.MultitoneRes, 12);
    EXPECT_EQ(record.MultitoneUseFilter, 1);
    EXPECT_TRUE(IsDitherEnabled());
    // Dither choice 2 has a step of 1/32767/4. Since 32767 * 32769 = 2^30 - 1, that is 32769/2^32
    // to within float precision, about 7.63e-6.
    EXPECT_FLOAT_EQ(static_cast<float>(GetDitherAmplitude()), 32769.0f / 4294967296.0f);  // 2^-32
    // The noise level in decibels becomes a linear peak: -12 dB is 10^(-0.6), about 0.2512.
    EXPECT_NEAR(GetGenPeakLevel(), std::pow(10.0, -12.0 / 20.0), 1e-6);

    // Storing again with choice 0 must switch off the dither that the first store switched on.
    f.Dither = 0;
    ASSERT_EQ(StoreGenSetupFields(f, &record, &message), 0);
    EXPECT_FALSE(IsDitherEnabled());
}

// The 16-bit step of 1/32767 is divided by 4, 16 and 256 for two, four and eight more bits. Choice
// 0 also yields a step, the smallest, although storing it turns dither off.
TEST(GenSetupDlg, DitherStepOfEachWordLength)
{
    EXPECT_FLOAT_EQ(GenSetupDitherAmplitude(1), 1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(GenSetupDitherAmplitude(2), 1.0f / 32767.0f / 4);
    EXPECT_FLOAT_EQ(GenSetupDitherAmplitude(3), 1.0f / 32767.0f / 16);
    EXPECT_FLOAT_EQ(GenSetupDitherAmplitude(0), 1.0f / 32767.0f / 256);
}

TEST(GenSetupDlg, EachEditOutsideItsRangeIsRefusedAndNothingStored)
{
    struct Case {
        // A pointer to member lets each row name the edit it spoils, so one loop serves them all
        // and only one edit is bad at a time.
        std::string GenSetupFields::*field;
        const char* text;
        int control;
        const char* message;
    };
    // Most numbers lie just outside a limit, such as 9 for a lowest value of 10 or 1001 for a
    // highest of 1000. Text that is no number, the empty one included, gets the message without a
    // range.
    const Case cases[] = {
        {&GenSetupFields::SineFr, "0.5", kGenSineFrEdit, "Please enter a number between 1 and 96000."},
        {&GenSetupFields::SineFr, "96001", kGenSineFrEdit, "Please enter a number between 1 and 96000."},
        {&GenSetupFields::SineLevel, "0.1", kGenSineLevelEdit, "Please enter a number between -200 and 0."},
        {&GenSetupFields::SineLevel, "-201", kGenSineLevelEdit, "Please enter a number between -200 and 0."},
        {&GenSetupFields::UserF1, "abc", kGenUserF1Edit, "Please enter a number."},
        {&GenSetupFields::UserF2, "100000", kGenUserF2Edit, "Please enter a number between 1 and 96000."},
        {&GenSetupFields::UserRatio, "0", kGenUserRatioEdit, "Please enter a number between 0.0001 and 10000."},
        {&GenSetupFields::PinkCutOff, "9", kGenPinkCutOffEdit, "Please enter a number between 10 and 500."},
        {&GenSetupFields::NoiseLevel, "-51", kGenNoiseLevelEdit, "Please enter a number between -50 and 0."},
        {&GenSetupFields::MultitoneLow, "1001", kGenMultitoneLowEdit, "Please enter a number between 5 and 1000."},
        {&GenSetupFields::MultitoneHigh, "1999", kGenMultitoneHighEdit, "Please enter a number between 2000 and 20000."},
        {&GenSetupFields::MultitoneHigh, "", kGenMultitoneHighEdit, "Please enter a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GeneratorSettings record;
        const GeneratorSettings before = record;
        GenSetupFields f = LoadGenSetupFields(record);
        // The dot binds tighter than the member-pointer operator, so this reads as f.*(c.field)
        // and needs no brackets.
        f.*c.field = c.text;
        f.Dither = 0;
        std::string message;
        // The returned id tells which edit was refused; 0 would mean that the record had been
        // stored.
        EXPECT_EQ(StoreGenSetupFields(f, &record, &message), c.control);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
}

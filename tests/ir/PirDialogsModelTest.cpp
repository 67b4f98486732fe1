// What the impulse-response dialogs check and show: the range texts of bad input, the FFT
// length index of the analysis parameters, the file-information text, the scaling
// expression and the note's code page.
#include "ir/PirDialogsModel.h"

#include "core/SettingsRecords.h"

#include <gtest/gtest.h>

TEST(PirDialogsModel, AnalysisParameterEditsAreRangeChecked) {
    struct Case { const char* gate1; const char* gate2; const char* delay; PirAnalParField field; const char* message; };
    // The limits are inclusive (5 and 60, 70 and 300, -5000 and 5000), and blanks around a number
    // are allowed. Text that isn't wholly a number, such as "20ms", "2,5" or an empty edit, gets
    // the message without a range.
    const Case cases[] = {
        {"5", "300", "0", PirAnalParField::None, ""},
        {"60", "70", "-5000", PirAnalParField::None, ""},
        {" 12.5 ", "150", "5000", PirAnalParField::None, ""},
        {"4", "200", "0", PirAnalParField::Gate1, "Please enter a number between 5 and 60."},
        {"60.5", "200", "0", PirAnalParField::Gate1, "Please enter a number between 5 and 60."},
        {"20", "301", "0", PirAnalParField::Gate2, "Please enter a number between 70 and 300."},
        {"20", "69.9", "0", PirAnalParField::Gate2, "Please enter a number between 70 and 300."},
        {"20", "200", "-5001", PirAnalParField::PreDelay, "Please enter a number between -5000 and 5000."},
        {"", "200", "0", PirAnalParField::Gate1, "Please enter a number."},
        {"20ms", "200", "0", PirAnalParField::Gate1, "Please enter a number."},
        {"20", "2,5", "0", PirAnalParField::Gate2, "Please enter a number."},
        {"4", "301", "x", PirAnalParField::Gate1, "Please enter a number between 5 and 60."},  // the first bad edit
    };
    for (const Case& c : cases) {
        PirAnalParValues v;
        // -1 lies outside the allowed 5 to 60, so finding it afterwards proves that nothing was
        // written. This matters most for rows such as "20" with "301", where the first gate is
        // good but the set is still refused.
        v.Gate1 = -1;
        std::string message;
        EXPECT_EQ(ReadPirAnalParEdits(c.gate1, c.gate2, c.delay, &v, &message), c.field) << c.gate1 << " " << c.gate2 << " " << c.delay;
        if (c.field == PirAnalParField::None) {
            // std::stof skips leading blanks and stops at trailing ones, so it reads " 12.5 " as
            // 12.5 and can serve as the expected value.
            EXPECT_FLOAT_EQ(v.Gate1, std::stof(c.gate1));
        } else {
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(v.Gate1, -1.0f);  // nothing taken from a refused set
        }
    }
}

TEST(PirDialogsModel, ResampleEditsAreRangeChecked) {
    struct Case { const char* rate; const char* factor; ResampleField field; const char* message; };
    // Twenty nines overflow even a 64-bit integer, yet count as a range error because the text is
    // still all digits. A sign, a letter or a decimal point makes the text no integer at all, so
    // "-8000" gets the other message.
    const Case cases[] = {
        {"8000", "0.9", ResampleField::None, ""},
        {"1000", "0.5", ResampleField::None, ""},
        {"200000", "0.95", ResampleField::None, ""},
        {"999", "0.9", ResampleField::NewRate, "Please enter an integer between 1000 and 200000."},
        {"200001", "0.9", ResampleField::NewRate, "Please enter an integer between 1000 and 200000."},
        {"99999999999999999999", "0.9", ResampleField::NewRate, "Please enter an integer between 1000 and 200000."},
        {"-8000", "0.9", ResampleField::NewRate, "Please enter an integer."},
        {"8k", "0.9", ResampleField::NewRate, "Please enter an integer."},
        {"8000.5", "0.9", ResampleField::NewRate, "Please enter an integer."},
        {"8000", "0.49", ResampleField::Antialiasing, "Please enter a number between 0.5 and 0.95."},
        {"8000", "0.96", ResampleField::Antialiasing, "Please enter a number between 0.5 and 0.95."},
    };
    for (const Case& c : cases) {
        unsigned rate = 0;
        float factor = 0;
        std::string message;
        EXPECT_EQ(ReadResampleEdits(c.rate, c.factor, &rate, &factor, &message), c.field) << c.rate << " " << c.factor;
        // The outputs are compared for accepted input alone. For refused input this test fixes the
        // field and the message, not what is left in rate and factor.
        if (c.field == ResampleField::None) {
            EXPECT_EQ(rate, static_cast<unsigned>(std::stoul(c.rate)));
            EXPECT_FLOAT_EQ(factor, std::stof(c.factor));
        } else {
            EXPECT_EQ(message, c.message) << c.rate << " " << c.factor;
        }
    }
}

TEST(PirDialogsModel, FftLengthGoesThroughItsListIndex) {
    PirAnalysisSettings s;
    struct Case { int length, index; };
    // The index counts doublings from 1024: 1024 * 2^8 = 262144 and 1024 * 2^9 = 524288. A length
    // that is no such power, like 3000, falls back to index 0.
    for (Case c : {Case{1024, 0}, Case{262144, 8}, Case{524288, 9}, Case{3000, 0}}) {
        s.FftLength = c.length;
        EXPECT_EQ(LoadPirAnalParValues(s).FftLengthIndex, c.index) << c.length;
    }
    // 524,288 has no list entry: an OK without a choice stores 1024.
    struct Back { int index, length; };
    // -1 is what an empty wxChoice reports. Index 9 still maps back to 524288, so the length
    // survives when the values are stored without passing through the list.
    for (Back b : {Back{-1, 1024}, Back{0, 1024}, Back{8, 262144}, Back{9, 524288}}) {
        PirAnalParValues v = LoadPirAnalParValues(s);
        v.FftLengthIndex = b.index;
        // The settings carry over from pass to pass, but the index set just above decides the
        // length, so the order of the rows doesn't matter.
        StorePirAnalParValues(v, s);
        EXPECT_EQ(s.FftLength, b.length) << b.index;
    }
}

TEST(PirDialogsModel, FileInformationNamesRateLengthAndInput) {
    PirHeader h{};
    h.SampleRate = 48000;
    h.NumSamples = 96000;
    h.InputDevice = 1;
    // The text shows the sensitivity multiplied by 1000: 0.0125 becomes 12.5 mV/Pa.
    h.Sensitivity = 0.0125f;
    EXPECT_EQ(PirInfoText("room.pir", h),
              "File: room.pir\n\n Samplerate: 48000 Hz\n Length in samples: 96000\n Length in ms: 2000.000 ms\n"
              " Input Device: Microphone\n Sensitivity: 12.5 mV/Pa");
    // The sensitivity stays set in the header, yet its line must disappear for the voltage probe.
    // The length now needs rounding: 1000 / 44100 s is 22.6757 ms, shown as 22.676.
    h.InputDevice = 0;
    h.SampleRate = 44100;
    h.NumSamples = 1000;
    EXPECT_EQ(PirInfoText("probe.pir", h),
              "File: probe.pir\n\n Samplerate: 44100 Hz\n Length in samples: 1000\n Length in ms: 22.676 ms\n"
              " Input Device: voltage probe");
}

TEST(PirDialogsModel, ScalingExpressionIsEvaluatedOrRefused) {
    // This expects the starting value, so it must run before an accepted scaling dialog in the
    // same process has replaced the remembered expression.
    EXPECT_EQ(LastScalingExpression(), "1");
    struct Case { const char* text; bool ok; float factor; };
    // The rows cover brackets, a leading minus and a power: 10^(-6/20) = 10^-0.3, about 0.501187.
    // Refusal covers more than syntax, since "1/0" is well formed but has no usable value.
    for (Case c : {Case{"2*(1+0.5)", true, 3.0f}, Case{"-0.5", true, -0.5f}, Case{"10^(-6/20)", true, 0.501187f},
                   Case{"1+", false, 0}, Case{"", false, 0}, Case{"2)", false, 0}, Case{"1/0", false, 0}}) {
        float factor = 0;
        EXPECT_EQ(EvaluateScalingExpression(c.text, &factor), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(factor, c.factor, 1e-6f) << c.text;
        }
    }
}

TEST(PirDialogsModel, NotesConvertBetweenTheCodePageAndUtf8) {
    struct Case { std::string bytes, utf8; };
    // A hex escape runs on for as long as hex digits follow, so the character after each one must
    // not be a digit or a letter from a to f. The euro and the curly quotes use bytes 80, 93 and
    // 94, where Windows-1252 differs from Latin-1, and line ends must pass unchanged.
    for (const Case& c : {Case{"Caf\xE9 \x80 5\xB0", "Caf\xC3\xA9 \xE2\x82\xAC 5\xC2\xB0"},  // é € °
                          Case{"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
                          Case{"line1\r\nline2", "line1\r\nline2"}}) {
        // Converting both ways shows that these notes survive being loaded into the edit and
        // stored again without loss.
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
    }
    // The three UTF-8 bytes form one character, so they give a single question mark, not three.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");   // a character the code page lacks
    // E9 would open a three-byte UTF-8 sequence, but z can't continue it. The byte is kept, and
    // the z after it is not swallowed.
    EXPECT_EQ(Utf8ToCp1252("a\xE9z"), "a\xE9z");     // a stray byte is taken as it is
}

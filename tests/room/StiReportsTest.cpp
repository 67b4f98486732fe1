// Tests of the STI, STIPA, STITEL and RASTI reports over a table of excitations, the texts
// shown for responses that cannot be rated, and the windows' steps without a window.
#include "room/RastiDialogModel.h"
#include "room/StiDialogModel.h"
#include "room/StiIndex.h"
#include "room/StiLevels.h"
#include "room/StiReports.h"

#include "StiResponses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Splits at CR LF pairs and drops the pair. A text that ends in CR LF gives no empty last element,
// while a blank line inside the text does: "a\r\n\r\nb" becomes "a", "", "b". Tests index lines by
// position, so these empty elements count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // A last line without a terminator is still kept; an empty text gives an empty vector.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The default of 68 dashes suits the STI matrix. Other rules in the reports have 59, 60, 62 or 69
// dashes, so those widths are passed explicitly.
std::string Rule(int n = 68) { return std::string(std::size_t(n), '-'); }

// A response that rates near 0.7 at 48 kHz, or at the rate asked for.
struct Response {
    // The models get a raw pointer into this vector, so each test declares its Response ahead of
    // the model and thus keeps it alive longer.
    std::vector<float> samples;
    PirHeader header;
    // The seed and decay are fixed, so cases with the same fs and n rate identical samples and
    // differ only in what the header says of the excitation. The default 96000 samples at 48 kHz
    // last 2 s, more than three times the 0.6 s decay time.
    Response(int excitation, int averages, int variant, int fs = 48000, int n = 96000)
        : samples(stiref::DecayResponse(fs, n, 0.6, 0, 17)),
          header(stiref::ResponseHeader(fs, n, excitation, averages, variant)) {}
};

// The levels live in arrays shared by the whole process, and Apply and StoreFields write to them.
// Resetting on both sides of a test keeps its levels from reaching the next one, whatever the
// order they run in.
class StiReports : public ::testing::Test {
protected:
    void SetUp() override { ResetStiLevels(); }
    void TearDown() override { ResetStiLevels(); }
};

// Rounds the way the expected report lines need it, so a test can compare with the calculator's
// own value instead of a literal: 0.7 becomes "0.70".
std::string Fixed2(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return text;
}

}  // namespace

TEST_F(StiReports, StiReportOverATableOfExcitations) {
    // Enabled and reported are separate facts about the female box: a sweep lets the user tick it
    // but starts with the male value, while female speech noise locks the box and still reports
    // the female value.
    struct Case {
        const char* name;
        int excitation, averages, variant;
        const char* applyButton;
        bool femaleEnabled;
        bool femaleReported;
        const char* edition;          // nullptr: no edition line
        const char* correctionHeading;  // after Apply
    };
    const Case cases[] = {
        {"log sweep", 14, 1, 0, "Apply SNR and masking", true, false, nullptr, "Masking and noise correction applied:"},
        {"speech noise, female, unaveraged", 5, 1, 1, "Apply masking", false, true, "IEC 60268-16:2011 Report",
         "Masking correction applied:"},
        {"speech noise, male 2020, unaveraged", 5, 1, 2, "Apply masking", false, false, "IEC 60268-16:2020 Report",
         "Masking correction applied:"},
        {"speech noise, male 2011, averaged", 5, 4, 0, "Apply SNR and masking", false, false,
         "IEC 60268-16:2011 Report", "Masking and noise correction applied:"},
        {"MLS averaged", 12, 8, 0, "Apply SNR and masking", true, false, nullptr, "Masking and noise correction applied:"},
    };
    // The rows with excitation 5 show two rules: the variant picks the spectrum and the edition
    // line, and the averages decide whether noise correction is offered along with masking. One
    // average gives masking alone, four give both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so without this the 3 dB and 70 dB set near the end
        // of one case would be the starting levels of the next.
        ResetStiLevels();
        Response r(c.excitation, c.averages, c.variant);
        StiDialogModel model(StiMethod::Sti);
        model.Initialise(r.header, r.samples.data());
        // Stops the test here if the response was refused, since the box would then hold an error
        // text and the indexed lines below would not exist.
        ASSERT_TRUE(model.Rated());
        EXPECT_STREQ(model.ApplyButtonText(), c.applyButton);
        EXPECT_EQ(model.FemaleCheckEnabled(), c.femaleEnabled);
        EXPECT_EQ(model.female, c.femaleReported);

        const std::string first = model.BoxText();
        const std::vector<std::string> lines = Lines(first);
        // Guards the fixed indices up to 19 and the two counted from the end.
        ASSERT_GE(lines.size(), 23u);
        EXPECT_EQ(lines[0], "      SPEECH TRANSMISSION INDEX - MTF Matrix");
        EXPECT_EQ(lines[1], Rule());
        EXPECT_EQ(lines[2], " Band      125      250      500     1000     2000     4000     8000  ");
        EXPECT_EQ(lines[3], Rule());
        EXPECT_EQ(lines[4].substr(0, 7), "  0.63 ");
        EXPECT_EQ(lines[17].substr(0, 7), " 12.50 ");
        EXPECT_EQ(lines[4].size(), 7u + 7 * 9);  // seven columns of "%7.4f  "
        EXPECT_EQ(lines[18], Rule());
        EXPECT_EQ(lines[19].substr(0, 7), "Oct.TI ");
        EXPECT_FALSE(Contains(first, "correction applied"));  // the first report is uncorrected
        EXPECT_EQ(Contains(first, "IEC 60268-16"), c.edition != nullptr);
        if (c.edition) {
            EXPECT_TRUE(Contains(first, std::string(c.edition) + "\r\n"));
        }

        // The cast is unchecked: it holds only because the model was built with StiMethod::Sti.
        // The STIPA and STITEL tests cast to their own calculators for the same reason.
        const auto& calc = static_cast<const CStiCalc&>(model.Calculator());
        const float value = c.femaleReported ? calc.stiFemale : calc.stiMale;
        // The value comes from the calculator, so this checks the choice of male or female and the
        // wording, not the rating itself. The male text has two blanks before "Rating", the female
        // text one.
        const std::string resultLine =
            std::string(c.femaleReported ? "STI = " + Fixed2(value) + " (Female), Rating: " : "STI = " + Fixed2(value) + " (Male),  Rating: ") +
            StiRatingWord(value) + " (" + StiQualificationBand(value) + ")  (%ALcons= " + Fixed2(StiAlcons(value)) + ")";
        EXPECT_EQ(lines[lines.size() - 1], resultLine);
        EXPECT_EQ(lines[lines.size() - 2], "");  // the result line follows a blank line

        // Index 2 is the 500 Hz column. Apply derives the noise as speech level minus ratio, here
        // 70 - 3 = 67, which floats hold exactly.
        model.snr[2] = 3;
        model.speechLevel[2] = 70;
        model.Apply();
        EXPECT_EQ(GetStiNoiseLevel()[2], 67.0f);
        const std::string applied = model.Report();
        EXPECT_TRUE(Contains(applied, Rule() + "\r\n" + c.correctionHeading + "\r\nLs(dB) ")) << applied;
        // Only the third column changed; its neighbours still show the default 10 dB.
        EXPECT_TRUE(Contains(applied, "\r\nSNR(dB)  10.00    10.00     3.00    10.00  ")) << applied;
    }
}

TEST_F(StiReports, StipaAndStitelReportsAndTheirColumns) {
    struct Case {
        int fs;
        int n;
        int columns;
    };
    // Both responses last 2 s, so only the rate differs. The 8 kHz octave reaches up to about
    // 11314 Hz, above the 11025 Hz that is half of 22050, and the report then has six columns.
    for (const Case& c : {Case{48000, 96000, 7}, Case{22050, 44100, 6}}) {
        SCOPED_TRACE(c.fs);
        Response r(14, 1, 0, c.fs, c.n);
        StiDialogModel stipa(StiMethod::Stipa), stitel(StiMethod::Stitel);
        stipa.Initialise(r.header, r.samples.data());
        stitel.Initialise(r.header, r.samples.data());
        const std::vector<std::string> p = Lines(stipa.BoxText());
        EXPECT_EQ(p[0], "      STIPA - modulation frequencies and MTF values");
        EXPECT_EQ(p[2].size(), 7u + 9u * c.columns);
        EXPECT_EQ(Contains(p[2], "8000"), c.columns == 7);
        // Each STIPA band has two modulation frequencies, the second five times the first: 1.6 and
        // 8 Hz at 125 Hz. Each pair of lines is followed by one separating line, hence the steps
        // of three in the indices.
        EXPECT_EQ(p[4].substr(0, 16), " Fm1    1.6000  ");
        EXPECT_EQ(p[5].substr(0, 7), " MTF1  ");
        EXPECT_EQ(p[7].substr(0, 16), " Fm2    8.0000  ");
        EXPECT_EQ(p[8].substr(0, 7), " MTF2  ");
        EXPECT_EQ(p[10].substr(0, 7), "Oct.TI ");
        const auto& stipaCalc = static_cast<const CStipaCalc&>(stipa.Calculator());
        EXPECT_EQ(p.back(), "STIPA = " + Fixed2(stipaCalc.stipa) + "  Rating: " + StiRatingWord(stipaCalc.stipa) + " (" +
                                StiQualificationBand(stipaCalc.stipa) + ")  (%ALcons= " + Fixed2(StiAlcons(stipaCalc.stipa)) + ")");
        EXPECT_FALSE(stipa.FemaleCheckEnabled());

        const std::vector<std::string> t = Lines(stitel.BoxText());
        EXPECT_EQ(t[0], "      STITEL - modulation frequencies and MTF values");
        EXPECT_EQ(t[4].substr(0, 16), " Fmod   1.1200  ");
        EXPECT_EQ(t[5].substr(0, 7), " MTF   ");
        EXPECT_EQ(t[7].substr(0, 7), "Oct.TI ");
        EXPECT_EQ(t[8], Rule(69));
        const auto& stitelCalc = static_cast<const CStitelCalc&>(stitel.Calculator());
        EXPECT_EQ(t.back(), "STITEL = " + Fixed2(stitelCalc.stitelMale) + " (Male),  Rating: " +
                                StiRatingWord(stitelCalc.stitelMale) + " (" + StiQualificationBand(stitelCalc.stitelMale) +
                                ") (%ALcons= " + Fixed2(StiAlcons(stitelCalc.stitelMale)) + ")");
        stitel.female = true;  // the female value of a sweep, when the box is ticked
        char female[64];
        // The female line pads its value to seven places, unlike the male one, so it is formatted
        // here on its own and compared as a prefix. Report follows the flag without an Apply in
        // between.
        std::snprintf(female, sizeof female, "STITEL = %7.2f (Female), Rating: ", double(stitelCalc.stitelFemale));
        EXPECT_EQ(Lines(stitel.Report()).back().substr(0, std::string(female).size()), female);

        stipa.Apply();
        const std::string applied = stipa.Report();
        // The STIPA heading has a blank in "Ls (dB)" that the STI report lacks.
        EXPECT_TRUE(Contains(applied, "Masking and noise correction applied:\r\nLs (dB)  57.60    60.60  ")) << applied;
    }
}

TEST_F(StiReports, StipaNamesNoEditionForTheFemaleSpectrum) {
    struct Case {
        int variant;
        const char* edition;
    };
    for (const Case& c : {Case{0, "IEC 60268-16:2011 Report"}, Case{1, nullptr}, Case{2, "IEC 60268-16:2020 Report"}}) {
        Response r(5, 1, c.variant);
        StiDialogModel stipa(StiMethod::Stipa);
        stipa.Initialise(r.header, r.samples.data());
        // The female variant must not name any edition, so the search is for the common part of
        // both edition texts.
        EXPECT_EQ(Contains(stipa.Report(), "IEC 60268-16"), c.edition != nullptr) << c.variant;
        if (c.edition) {
            EXPECT_TRUE(Contains(stipa.Report(), c.edition));
        }
    }
}

TEST_F(StiReports, ErrorTextsInPlaceOfTheReport) {
    // A null text means that the response must be rated. The two columns differ because RASTI
    // accepts lower rates and shorter responses than the other three methods.
    struct Case {
        int fs, n;
        const char* sti;
        const char* rasti;
    };
    const Case cases[] = {
        {8000, 16000, "Error: Low sampling frequency!", nullptr},
        {48000, 48000, "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length or lower sampling frequency",
         "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length,\r\n       or lower sampling frequency!"},
        {35500, 50000, "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length or lower sampling frequency",
         "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length,\r\n       or lower sampling frequency!"},
        {35500, 50001, "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length or lower sampling frequency",
         nullptr},
        {5000, 10000, "Error: Low sampling frequency!", "Error: Low sampling frequency!"},
    };
    // The 35500 Hz rows bracket the RASTI length limit: one period of its lowest modulation
    // frequency, 0.71 Hz, takes 35500 / 0.71 = 50000 samples. That length is refused and one
    // sample more is rated. STI starts at 0.63 Hz, whose period is about 56349 samples, so it
    // refuses both.
    for (const Case& c : cases) {
        Response r(14, 1, 0, c.fs, c.n);
        for (StiMethod method : {StiMethod::Sti, StiMethod::Stipa, StiMethod::Stitel}) {
            StiDialogModel model(method);
            model.Initialise(r.header, r.samples.data());
            if (c.sti) {
                EXPECT_EQ(model.BoxText(), c.sti) << c.fs;
                // The error appears in the box only; the report itself stays empty, before and
                // after Apply.
                EXPECT_EQ(model.Report(), "");
                model.Apply();  // still stores the levels, computes nothing
                EXPECT_EQ(model.Report(), "");
            } else {
                EXPECT_TRUE(model.Rated());
            }
        }
        RastiDialogModel rasti;
        rasti.Initialise(r.header, r.samples.data());
        if (c.rasti)
            EXPECT_EQ(rasti.BoxText(), c.rasti) << c.fs;
        else
            EXPECT_TRUE(rasti.Rated()) << c.fs;
    }
}

TEST_F(StiReports, RastiReportInterleavesItsBandsAndShowsTheSnrUsed) {
    Response r(14, 1, 0);
    // Set ahead of the model's construction, because the constructor copies the shared ratios into
    // its fields.
    GetRastiSnr()[0] = 0;
    GetRastiSnr()[1] = 0;
    RastiDialogModel model;
    model.Initialise(r.header, r.samples.data());
    const std::vector<std::string> first = Lines(model.BoxText());
    // Four heading lines, nine frequencies, a rule, the octave indices, a rule and the result make
    // 17.
    ASSERT_EQ(first.size(), 17u);
    EXPECT_EQ(first[0], " RAPID SPEECH TRANSMISSION INDEX - MTF Matrix");
    EXPECT_EQ(first[1], Rule(59));
    EXPECT_EQ(first[2], " Band        500 Hz   2000 Hz ");
    EXPECT_EQ(first[3], Rule(60));
    const char* frequencies[] = {" 0.71", " 1.00", " 1.41", " 2.00", " 2.80", " 4.00", " 5.60", " 8.00", "11.20"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(first[std::size_t(4 + i)].substr(0, 5), frequencies[i]);
        // 2 kHz values in the right column (odd rows from 0.71 Hz), 500 Hz in the left.
        EXPECT_EQ(first[std::size_t(4 + i)].size(), i % 2 == 0 ? 5u + 16 + 7 : 5u + 7 + 7) << i;
    }
    char mtf[32];
    // The first 500 Hz value belongs to 1.00 Hz, the second row, because the 2 kHz band starts the
    // interleaving at 0.71 Hz.
    std::snprintf(mtf, sizeof mtf, "%5.2f       %7.4f", 1.0, double(model.calc.mtf500[0]));
    EXPECT_EQ(first[5], mtf);
    EXPECT_EQ(first[13], Rule(62));
    EXPECT_EQ(first[14].substr(0, 12), "Oct.TI      ");
    EXPECT_EQ(first[15], Rule(62));
    EXPECT_EQ(first[16].substr(0, 9), " RASTI = ");

    // Both ratios at 0 dB on a swept response halve every value and are shown.
    const float before = model.calc.mtf2k[2];
    model.Apply();
    // Noise scales the modulation by 1 / (1 + 10^(-SNR/10)), which is 1 / (1 + 1) at 0 dB.
    EXPECT_FLOAT_EQ(model.calc.mtf2k[2], before / 2);
    const std::vector<std::string> applied = Lines(model.Report());
    // The SNR line and its rule add two lines to the 17 of the first report.
    ASSERT_EQ(applied.size(), 19u);
    EXPECT_EQ(applied[16], "SNR(dB)        0.00     0.00");
    EXPECT_EQ(applied[17], Rule(69));

    // Speech noise without averaging holds its noise already: no correction, no SNR line.
    Response speech(5, 1, 0);
    RastiDialogModel uncorrected;
    uncorrected.Initialise(speech.header, speech.samples.data());
    // At 0 dB a correction would be as strong as the one above, yet the report must not mention a
    // ratio.
    uncorrected.snr500 = uncorrected.snr2k = 0;
    uncorrected.Apply();
    EXPECT_FALSE(Contains(uncorrected.Report(), "SNR(dB)"));
}

TEST_F(StiReports, LevelsGoBackToTheArraysOnCancelAndComeBackOnReload) {
    StiDialogModel model(StiMethod::Sti);
    EXPECT_EQ(model.snr[0], 10.0f);
    EXPECT_EQ(model.speechLevel[1], 60.6f);
    model.snr[0] = 4;
    model.speechLevel[0] = 55;
    // The value 12 is chosen to differ from 55 - 4 = 51, which Apply would have stored, so finding
    // it unchanged proves that StoreFields derives no noise level.
    GetStiNoiseLevel()[0] = 12;
    model.StoreFields();  // cancel: levels stored, the noise left alone
    EXPECT_EQ(GetStiSnr()[0], 4.0f);
    EXPECT_EQ(GetStiSpeechLevel()[0], 55.0f);
    EXPECT_EQ(GetStiNoiseLevel()[0], 12.0f);
    // A different method on purpose: the level arrays are shared by the STI, STIPA and STITEL
    // windows.
    StiDialogModel next(StiMethod::Stitel);  // the next window starts from them
    EXPECT_EQ(next.snr[0], 4.0f);
    // Changed behind the back of an existing model, so its field has to be copied again by
    // ReloadFields; a negative ratio passes through unaltered.
    GetStiSnr()[6] = -2;
    next.ReloadFields();
    EXPECT_EQ(next.snr[6], -2.0f);

    RastiDialogModel rasti;
    rasti.snr500 = 7;
    rasti.StoreFields();
    EXPECT_EQ(GetRastiSnr()[0], 7.0f);
    // A fresh temporary model shows that the stored ratio is picked up by the constructor.
    EXPECT_EQ(RastiDialogModel().snr500, 7.0f);
}

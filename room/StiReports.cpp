// room/StiReports.cpp — report texts of the intelligibility windows.
#include "room/StiReports.h"

#include "platform/CLocaleText.h"
#include "room/RastiCalc.h"
#include "room/StiCalc.h"
#include "room/StiIndex.h"

namespace {

// Builds the report texts by appending to one string: a title, a band heading, modulation rows, an
// optional correction block and a closing rating line. The report functions read finished
// calculator results and change nothing in them. The small helpers above them fix the column
// widths and rules that the band tables share. The two error functions stand apart: they decide
// whether a response can be rated at all, and the report functions do not repeat that test, so it
// belongs before them.
const std::string kCrLf = "\r\n";

// The count must not be negative: the cast would turn -1 into a huge length and the string
// constructor would throw.
std::string Hyphens(int count) { return std::string(std::size_t(count), '-') + kCrLf; }
std::string Rule() { return Hyphens(68); }

// A row label, then one field a band.
std::string BandRow(const char* label, const char* format, const float* values, int bands) {
    // The format must hold exactly one floating-point conversion, since each value is passed as a
    // double. The array needs at least `bands` entries; nothing here checks it.
    std::string row = label;
    for (int k = 0; k < bands; ++k) row += CFormat(format, double(values[k]));
    return row + kCrLf;
}

// Labels take 7 characters and each field 9, so seven bands give 7 + 7 * 9 = 70 characters. Less
// the two trailing blanks that is 68, the length of Rule(). A new row needs the same widths to
// stay in column.
std::string CentreRow(int bands) { return BandRow(" Band  ", "%7.0f  ", kStiBandCentres, bands); }

// "Masking [and noise ]correction applied:" with the speech levels and ratios it used;
// nothing without a correction.
std::string CorrectionBlock(const StiReportCorrections& c, int bands, const char* speechLabel) {
    // This early return is what lets the level pointers stay null when no correction was made.
    // With either flag set, both arrays are read, so both must be filled in.
    if (!c.masking && !c.noise)
        return {};
    std::string block;
    if (c.masking)
        block += "Masking ";
    if (c.noise)
        block += "and noise ";
    block += "correction applied:" + kCrLf;
    block += BandRow(speechLabel, "%7.2f  ", c.speechLevel, bands);
    block += BandRow("SNR(dB)", "%7.2f  ", c.snr, bands);
    return block + Rule();
}

// The edition of a response measured with speech noise; others have none.
std::string EditionLine(int excitation, int speechType) {
    // Excitation 5 is the speech noise case. Speech type 2 alone selects the 2020 text; every
    // other type gets the 2011 one.
    if (excitation != 5)
        return {};
    return speechType == 2 ? "IEC 60268-16:2020 Report" + kCrLf : "IEC 60268-16:2011 Report" + kCrLf;
}

// "(" band ")" and the %ALcons of the value, after the rating word.
std::string RatingTail(float value, const char* alconsFormat) {
    // The format goes through CFormat, so it needs a doubled percent sign for the printed one: a
    // result of 5.3 with "  (%%ALcons= %.2f)" comes out as "  (%ALcons= 5.30)".
    return std::string("(") + StiQualificationBand(value) + ")" + CFormat(alconsFormat, double(StiAlcons(value)));
}

// With excitation 5 the speech type of the signal decides and the flag is ignored: type 0 with the
// flag set still reports male. For other excitations the flag alone decides.
bool ReportsFemale(int excitation, int speechType, bool femaleFlag) {
    return excitation == 5 ? speechType == 1 : femaleFlag;
}

}  // namespace

std::string StiReportText(const CStiCalc& calc, const StiReportCorrections& corrections, bool femaleFlag) {
    const int bands = calc.bandCount;
    std::string text = "      SPEECH TRANSMISSION INDEX - MTF Matrix" + kCrLf;
    text += Rule() + CentreRow(bands) + Rule();
    // The matrix is stored band first, so the inner loop steps through the bands to print one
    // modulation frequency per line, 14 lines in all.
    for (int j = 0; j < kStiModulationCount; ++j) {
        text += CFormat("%6.2f ", double(kStiModulationFrequencies[j]));
        for (int k = 0; k < bands; ++k) text += CFormat("%7.4f  ", double(calc.mtf[k][j]));
        text += kCrLf;
    }
    text += Rule() + BandRow("Oct.TI ", "%7.4f  ", calc.octaveTi, bands) + Rule();
    text += CorrectionBlock(corrections, bands, "Ls(dB) ");
    text += EditionLine(calc.excitationType, calc.speechType);
    // Both results are already in the calculator; this only picks one. The rating word, band and
    // %ALcons get the unrounded value, so 0.597 prints as 0.60 but is rated as 0.597.
    if (ReportsFemale(calc.excitationType, calc.speechType, femaleFlag))
        text += CFormat("\r\nSTI = %.2f (Female), Rating: %s ", double(calc.stiFemale), StiRatingWord(calc.stiFemale)) +
                RatingTail(calc.stiFemale, "  (%%ALcons= %.2f)");
    else
        text += CFormat("\r\nSTI = %.2f (Male),  Rating: %s ", double(calc.stiMale), StiRatingWord(calc.stiMale)) +
                RatingTail(calc.stiMale, "  (%%ALcons= %.2f)");
    return text + kCrLf;
}

// There is one result here, not a male and a female one, hence no female flag among the
// parameters.
std::string StipaReportText(const CStipaCalc& calc, const StiReportCorrections& corrections) {
    const int bands = calc.bandCount;
    float first[7], second[7];
    // All seven table entries are copied whatever the band count; BandRow then prints only the
    // first `bands` of them.
    for (int k = 0; k < 7; ++k) {
        first[k] = kStipaFirstFrequency[k];
        second[k] = kStipaSecondFrequency[k];
    }
    std::string text = "      STIPA - modulation frequencies and MTF values" + kCrLf;
    text += Rule() + CentreRow(bands) + Rule();
    text += BandRow(" Fm1   ", "%7.4f  ", first, bands) + BandRow(" MTF1  ", "%7.4f  ", calc.mtf1, bands) + Rule();
    text += BandRow(" Fm2   ", "%7.4f  ", second, bands) + BandRow(" MTF2  ", "%7.4f  ", calc.mtf2, bands) + Rule();
    text += BandRow("Oct.TI ", "%7.4f  ", calc.octaveTi, bands) + Rule();
    text += CorrectionBlock(corrections, bands, "Ls (dB)");
    // The female 2011 spectrum is no STIPA signal: no edition is named for it.
    if (calc.excitationType == 5 && calc.speechType != 1)
        text += EditionLine(calc.excitationType, calc.speechType);
    text += CFormat("\r\nSTIPA = %.2f  Rating: %s ", double(calc.stipa), StiRatingWord(calc.stipa)) +
            RatingTail(calc.stipa, "  (%%ALcons= %.2f)");
    return text + kCrLf;
}

std::string StitelReportText(const CStitelCalc& calc, const StiReportCorrections& corrections, bool femaleFlag) {
    const int bands = calc.bandCount;
    std::string text = "      STITEL - modulation frequencies and MTF values" + kCrLf;
    text += Rule() + CentreRow(bands) + Rule();
    // Each band has a single modulation frequency, so one row of frequencies and one of values
    // replace the matrix.
    text += BandRow(" Fmod  ", "%7.4f  ", kStitelFrequency, bands) + BandRow(" MTF   ", "%7.4f  ", calc.mtf, bands);
    text += Rule() + BandRow("Oct.TI ", "%7.4f  ", calc.octaveTi, bands) + Hyphens(69);
    text += CorrectionBlock(corrections, bands, "Ls (dB)");
    text += EditionLine(calc.excitationType, calc.speechType);
    if (ReportsFemale(calc.excitationType, calc.speechType, femaleFlag))
        text += CFormat("\r\nSTITEL = %7.2f (Female), Rating: %s ", double(calc.stitelFemale),
                        StiRatingWord(calc.stitelFemale)) +
                RatingTail(calc.stitelFemale, "  (%%ALcons= %.2f)");
    else
        text += CFormat("\r\nSTITEL = %.2f (Male),  Rating: %s ", double(calc.stitelMale), StiRatingWord(calc.stitelMale)) +
                RatingTail(calc.stitelMale, " (%%ALcons= %.2f)");
    return text + kCrLf;
}

std::string RastiReportText(const CRastiCalc& calc, bool noiseApplied) {
    std::string text = " RAPID SPEECH TRANSMISSION INDEX - MTF Matrix" + kCrLf;
    text += Hyphens(59) + " Band        500 Hz   2000 Hz " + kCrLf + Hyphens(60);
    // Rising modulation frequency: 2 kHz values in the right column, 500 Hz in the left.
    for (int i = 0; i < kRasti2kCount; ++i) {
        text += CFormat("%5.2f                %7.4f\r\n", double(kRasti2kFrequencies[i]), double(calc.mtf2k[i]));
        // There are five 2 kHz frequencies but four at 500 Hz. The rows run 0.71, 1, 1.41, 2 and
        // so on to 11.2, and this test keeps the fifth pass from reading past the shorter tables.
        if (i < kRasti500Count)
            text += CFormat("%5.2f       %7.4f\r\n", double(kRasti500Frequencies[i]), double(calc.mtf500[i]));
    }
    // The label is padded to 12 characters, so the two values end in columns 19 and 28, under
    // those of the loop's rows.
    text += Hyphens(62) + CFormat("Oct.TI      %7.4f  %7.4f\r\n", double(calc.ti500), double(calc.ti2k)) + Hyphens(62);
    if (noiseApplied)
        text += CFormat("SNR(dB)     %7.2f  %7.2f\r\n", double(calc.snr500), double(calc.snr2k)) + Hyphens(69);
    text += CFormat(" RASTI = %7.2f   Rating: %s ", double(calc.rasti), StiRatingWord(calc.rasti)) +
            RatingTail(calc.rasti, "  (%%ALcons= %.2f)");
    return text + kCrLf;
}

// The length is tested first, so a response that fails both tests reports only the length.
std::string StiErrorText(const CStiCalcBase& calc) {
    if (!calc.longEnough)
        return "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length or lower sampling frequency";
    if (!calc.IsSamplingRateOk())
        return "Error: Low sampling frequency!";
    return {};
}

// Same tests in the same order as StiErrorText; only the wording and line breaks of the first
// message differ.
std::string RastiErrorText(const CRastiCalc& calc) {
    if (!calc.longEnough)
        return "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length,\r\n       or lower sampling frequency!";
    if (!calc.IsSamplingRateOk())
        return "Error: Low sampling frequency!";
    return {};
}

// The DFT frequency response per bin against numpy's rfft of the same gated and tapered
// response (fixtures/make_dft_reference.py), a pure delay's group delay and flattened phase,
// the calibrated units, the process-wide overlay, and the exports byte for byte.
#include "fr/DftFrResponse.h"

#include "core/SettingsRecords.h"
#include "ir/ExportTestSupport.h"
#include "ir/ResponseGating.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Marker -1 stands for a case without a gate end. The gated length expected is then fft, otherwise
// the distance between marker and cursor in samples, whichever comes first.
struct DftCase {
    int cursor = 0, marker = -1, fft = 0, taper = 0;
    float delayMs = 0;
    std::vector<double> freq, magnitude, phase;
};

struct DftReference {
    int fs = 0;
    std::vector<float> record;
    std::vector<DftCase> cases;
};

// Reads the sample rate and record first, then one block per case: six settings and as many
// frequency/magnitude/phase triples as the bin count says. If the file can't be opened, the reads
// fail, count stays 0 and the result has no cases, which the caller has to check for.
DftReference ReadReference() {
    DftReference ref;
    std::ifstream in(KELVO_FIXTURE_DIR "/dft_reference.txt");
    std::string word;
    int count = 0;
    in >> word >> ref.fs >> count;
    ref.record.resize(static_cast<std::size_t>(count));
    for (float& v : ref.record)
        in >> v;
    // Stops at the end of the file or at the first word that isn't "case", so a block whose bin
    // count is wrong also ends the reading early.
    while (in >> word && word == "case") {
        DftCase c;
        int bins = 0;
        in >> c.cursor >> c.marker >> c.fft >> c.taper >> c.delayMs >> bins;
        for (int i = 0; i < bins; ++i) {
            double f, m, p;
            in >> f >> m >> p;
            c.freq.push_back(f);
            c.magnitude.push_back(m);
            c.phase.push_back(p);
        }
        ref.cases.push_back(c);
    }
    return ref;
}

// Both rates are set from the same fs so that they can't disagree: 48000 Hz gives 48.0 kHz. The
// sensitivity is in V/Pa, so 50 mV/Pa is passed as 0.05.
PirHeader Header(int fs, int inputDevice = 0, float sensitivity = 1) {
    PirHeader h{};
    h.SampleRate = fs;
    h.SampleRateKHz = static_cast<float>(fs) / 1000.0f;
    h.RecordKind = kRecordImpulseResponse;
    h.InputDevice = inputDevice;
    h.Sensitivity = sensitivity;
    h.MarkerPos = -1;
    return h;
}

// Gates the record as the impulse-response view does before it opens the window.
bool GateAndTake(DftFrResponse& response, const std::vector<float>& record, const PirHeader& header, int cursor,
                 int marker, PirAnalysisSettings& settings) {
    // The buffer is handed on as a bare pointer, so its length has to come from the settings.
    // FftLength must therefore hold its final value before this helper is called.
    std::vector<float> work(static_cast<std::size_t>(settings.FftLength), 0.0f);
    const GateSource source{record.data(), static_cast<int>(record.size()), cursor, marker, header.SampleRate,
                            header.SampleRateKHz};
    // The order matters: the gate fills work and TakeData then reads it. When the gate refuses, &&
    // skips TakeData and the response never sees the buffer.
    return GateSingle(source, settings, kLongGateQuestionView, work.data()) &&
           response.TakeData(header, work.data(), settings);
}

// Compares two phases on the circle. fmod keeps the sign and leaves a value between -360 and 360,
// so one turn added or taken off is enough to reach -180 to 180. For 179.9 and -179.9 the raw
// 359.8 becomes -0.2, where a plain subtraction would report almost a full turn.
double PhaseDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

}  // namespace

TEST(DftResponse, BinsMatchNumpyOfTheSameGate) {
    const DftReference ref = ReadReference();
    // Without this check an unreadable fixture would give an empty loop and the test would pass
    // having compared nothing.
    ASSERT_EQ(ref.cases.size(), 4u) << "missing fixture";
    for (const DftCase& c : ref.cases) {
        PirAnalysisSettings settings;
        settings.FftLength = c.fft;
        settings.FrWindow = c.taper;
        // The same delay goes into the settings here and into Update below, so the phase is
        // computed with the delay that belongs to the reference case.
        settings.PreDelay = c.delayMs;
        DftFrResponse response;
        ASSERT_TRUE(GateAndTake(response, ref.record, Header(ref.fs), c.cursor, c.marker, settings)) << c.cursor;
        // This kind gives both magnitude and phase, so one update serves both comparisons.
        response.PlotKind = kFrMagnitudePhase;
        ASSERT_TRUE(response.Update(c.delayMs));
        ASSERT_EQ(response.BinCount(), static_cast<int>(c.freq.size()));
        // The search starts at bin 1 because bin 0 carries a fixed 0 dB instead of a level, as
        // CalibratedUnits shows. For a quiet response that 0 could be the largest value and would
        // move the 50 dB cut.
        const double peak = *std::max_element(c.magnitude.begin() + 1, c.magnitude.end());
        int compared = 0;
        for (std::size_t i = 0; i < c.freq.size(); ++i) {
            // The transform runs in single precision: 60 dB below the peak its rounding
            // (a few 1e-8 of the peak) already reaches 1e-3 dB, so only the 50 dB below the
            // peak are held to the double-precision reference.
            if (i > 0 && c.magnitude[i] < peak - 50)
                continue;
            ++compared;
            EXPECT_NEAR(response.MagnitudeDb()[i], c.magnitude[i], 1e-3) << "fft " << c.fft << " bin " << i;
            EXPECT_NEAR(PhaseDifference(response.PhaseDeg()[i], c.phase[i]), 0.0, 0.01) << "fft " << c.fft << " bin " << i;
        }
        // Guards the skipping above: if the cut left out nearly everything, the loop would prove
        // little. With an FFT of 4096 and its 2048 bins, more than 512 must have been compared.
        EXPECT_GT(compared, static_cast<int>(c.freq.size()) / 4) << c.fft;
        EXPECT_EQ(response.GatedLength(), c.marker < 0 ? c.fft : std::abs(c.marker - c.cursor));
    }
}

// A delay of d samples has a group delay of d / fs everywhere; the delay for phase comes off
// it and off the phase, and a new delay is taken at the next update without new data.
TEST(DftResponse, PureDelayGroupDelayAndFlattenedPhase) {
    const int fs = 48000, d = 24;
    // 1000 * 24 / 48000 gives 0.5 ms.
    const float delayMs = 1000.0f * d / fs;
    std::vector<float> record(4096, 0.0f);
    // The gate starts at sample 100, so the impulse lies d samples into the gated piece, and only
    // that distance counts as delay.
    record[100 + d] = 1;
    PirAnalysisSettings settings;
    settings.FftLength = 1024;
    settings.FrWindow = 0;
    DftFrResponse response;
    ASSERT_TRUE(GateAndTake(response, record, Header(fs), 100, -1, settings));
    response.PlotKind = kFrGroupDelay;
    struct Case { float delayForPhase; };
    // The expected group delays are 0.5, 0.3 and 0 ms. Nothing but the delay changes from one turn
    // to the next, so each turn also shows that Update notices it.
    for (Case c : {Case{0}, Case{0.2f}, Case{delayMs}}) {
        response.Update(c.delayForPhase);
        for (int i = 1; i < response.BinCount(); ++i)
            ASSERT_NEAR(response.GroupDelayMs()[i], delayMs - c.delayForPhase, 1e-4) << c.delayForPhase << " bin " << i;
        // Bin 0 has no measured group delay. It counts as 0, and the delay for phase still comes
        // off it: 0.2 ms reads -0.2, not 0.3 as in the other bins.
        EXPECT_FLOAT_EQ(response.GroupDelayMs()[0], -c.delayForPhase);
    }
    response.PlotKind = kFrPhase;
    // The last turn of the loop already used delayMs, so the delay gives Update no reason to
    // compute again. The flag forces the pass that fills the phase for the new plot kind.
    response.NeedsRecompute = true;
    ASSERT_TRUE(response.Update(delayMs));
    for (int i = 0; i < response.BinCount(); ++i)
        ASSERT_NEAR(response.PhaseDeg()[i], 0.0, 1e-3) << "bin " << i;
    EXPECT_FALSE(response.Update(delayMs)) << "nothing changed: no recompute";
}

// A unit impulse reads 0 dB uncalibrated; a microphone of 50 mV/Pa shifts it by the units'
// reference (analytic values).
TEST(DftResponse, CalibratedUnits) {
    std::vector<float> record(2048, 0.0f);
    record[0] = 1;
    struct Case { int inputDevice; int units; double level; };
    // With 0.05 V/Pa a level of 1 V/V means 20 Pa/V. Relative to 20 uPa that is 20 * log10(20 /
    // 0.00002) = 120 dB, and relative to 1 Pa it is about 26.02 dB. Referring it to 2.83 V instead
    // of 1 V adds about 9.04 dB. With input device 0 the units make no difference and the level
    // stays at 0 dB.
    const Case cases[] = {
        {0, kFrDbRe20uPaPerV, 0.0},  {0, kFrDbRe1PaPerV, 0.0},
        {1, kFrDbRe20uPaPerV, 120.0}, {1, kFrDbRe20uPaPer283V, 120.0 + 20 * std::log10(2.83)},
        {1, kFrDbRe1PaPerV, -20 * std::log10(0.05)},
    };
    for (const Case& c : cases) {
        PirAnalysisSettings settings;
        settings.FftLength = 1024;
        DftFrResponse response;
        ASSERT_TRUE(GateAndTake(response, record, Header(48000, c.inputDevice, 0.05f), 0, -1, settings));
        response.Units = c.units;
        // Recompute is called directly so that the result doesn't depend on whether Update takes a
        // change of units as a reason to compute.
        response.Recompute();
        EXPECT_EQ(response.Calibrated(), c.inputDevice == 1);
        // Bin 0 stays at exactly 0 even where the other bins read 120 dB.
        EXPECT_EQ(response.MagnitudeDb()[0], 0.0f);
        // The lowest bin above zero, one further up and the last of the 512 bins that an FFT of
        // 1024 gives. A unit impulse is flat, so all must show the same level.
        for (int i : {1, 100, 511})
            EXPECT_NEAR(response.MagnitudeDb()[i], c.level, 2e-4) << c.inputDevice << "/" << c.units << " bin " << i;
    }
}

// The resolution is the sample rate divided by the gated length, not by the FFT length. A marker
// at 1010 with the cursor at 10 gates 1000 samples and gives 48 Hz although the FFT has 4096
// points. Without a marker, or with one exactly 4096 samples on, it is about 11.72 Hz.
TEST(DftResponse, ResolutionFollowsTheGate) {
    std::vector<float> record(8192, 0.0f);
    record[10] = 1;
    struct Case { int marker; int fft; float resolution; };
    for (Case c : {Case{-1, 4096, 48000.0f / 4096}, Case{1010, 4096, 48.0f}, Case{4106, 4096, 48000.0f / 4096}}) {
        PirAnalysisSettings settings;
        settings.FftLength = c.fft;
        settings.GateWarning = 0;
        DftFrResponse response;
        ASSERT_TRUE(GateAndTake(response, record, Header(48000), 10, c.marker, settings)) << c.marker;
        EXPECT_FLOAT_EQ(response.ResolutionFrequency(), c.resolution) << c.marker;
    }
}

// The overlay keeps the curve of the kind it was taken from and outlives the window.
TEST(DftResponse, OverlayOutlivesTheWindow) {
    std::vector<float> record(2048, 0.0f);
    record[5] = 1;
    {
        // The response is destroyed at the end of this block, so the values checked after it must
        // be held by the overlay itself.
        PirAnalysisSettings settings;
        settings.FftLength = 256;
        DftFrResponse response;
        ASSERT_TRUE(GateAndTake(response, record, Header(44100), 0, -1, settings));
        response.PlotKind = kFrGroupDelay;
        response.Recompute();
        ASSERT_TRUE(SetDftOverlay(response));
    }
    const DftOverlay& overlay = GetDftOverlay();
    // Half of the FFT length of 256, one value per bin.
    ASSERT_EQ(overlay.Values.size(), 128u);
    EXPECT_EQ(overlay.Kind, kFrGroupDelay);
    EXPECT_EQ(overlay.FftLength, 256);
    EXPECT_FLOAT_EQ(overlay.SampleRate, 44100);
    EXPECT_FLOAT_EQ(overlay.BinWidth, 44100.0f / 256);
    // The impulse lies 5 samples after the cursor: 5 / 44100 s is about 0.113 ms.
    EXPECT_NEAR(overlay.Values[50], 1000.0 * 5 / 44100, 1e-4);
    // The overlay belongs to the process, so it would otherwise still be there for whatever test
    // runs next.
    DeleteDftOverlay();
    EXPECT_TRUE(GetDftOverlay().Empty());
}

namespace {

// An impulse of 2 at sample 0 over 16 points at 48 kHz: 6.0206 dB in every bin, and with a
// delay for phase of 0.05 ms the phase turns 54 degrees per 3 kHz bin.
DftFrResponse ExportFixture(int plotKind) {
    // Entries 2k and 2k+1 are the real and imaginary part of bin k. The values are scaled by the
    // FFT length: an impulse of 2 over 16 points gives 2 / 16 = 0.125. Clearing the imaginary
    // parts leaves a phase of 0, as an impulse at sample 0 must have, while entries 0 and 1 keep
    // their value.
    std::vector<float> spectrum(16, 0.125f);
    for (int k = 1; k < 8; ++k)
        spectrum[2 * k + 1] = 0;
    PirAnalysisSettings settings;
    settings.FftLength = 16;
    // No gate runs here, since the spectrum goes straight to TakeData, so the gate length has to
    // be set by hand.
    settings.GateLength = 16;
    settings.PreDelay = 0.05f;
    DftFrResponse response;
    response.TakeData(Header(48000), spectrum.data(), settings);
    response.PlotKind = plotKind;
    response.Recompute();
    return response;
}

// Builds the eight expected rows from a pattern holding one F for the frequency and one V per
// column. Each column is a list of eight values separated by spaces. The frequencies are 48000 /
// 16 = 3000 Hz apart.
std::string Rows(const std::string& format, const std::vector<std::string>& columns) {
    const char* freq[] = {"0.000", "3000.000", "6000.000", "9000.000", "12000.000", "15000.000", "18000.000", "21000.000"};
    std::string text;
    for (int i = 0; i < 8; ++i) {
        std::string row = format;
        row.replace(row.find("F"), 1, freq[i]);
        for (const std::string& column : columns) {
            // Finds the first V still left. The values put in hold no V, so the columns fill from
            // left to right; a pattern with fewer V than columns makes replace throw.
            const std::size_t at = row.find("V");
            std::istringstream values(column);
            std::string value;
            // Reads i + 1 words and keeps the last one, which is the value of row i.
            for (int j = 0; j <= i; ++j)
                values >> value;
            row.replace(at, 1, value);
        }
        text += row + "\r\n";
    }
    return text;
}

}  // namespace

TEST(DftExport, TextByPlotKind) {
    const std::string head = "DFT Frequency Response\r\nNumpoints = 8\r\nSamplingRate = 48000 Hz\r\n";
    const std::string magnitude = "0.0000 6.0206 6.0206 6.0206 6.0206 6.0206 6.0206 6.0206";
    // The phase is wrapped to +-180 degrees: bin 4 would be 216 and reads -144, and bin 7 would be
    // 378 and reads 18.
    const std::string phase = "0.0000 54.0000 108.0000 162.0000 -144.0000 -90.0000 -36.0000 18.0000";
    // The impulse itself has no delay, so taking 0.05 ms off leaves -0.05 ms in every bin, bin 0
    // included.
    const std::string delay = "-5.000000E-02 -5.000000E-02 -5.000000E-02 -5.000000E-02 -5.000000E-02 "
                              "-5.000000E-02 -5.000000E-02 -5.000000E-02";
    struct Case { int kind; std::string body; };
    const Case cases[] = {
        {1, head + "Frequency(Hz)   Magnitude(dB)\r\n" + Rows("F\t V", {magnitude})},
        {3, head + "Frequency(Hz)   Magnitude(dB)    Phase(deg)\r\n" + Rows("F\t V\t V", {magnitude, phase})},
        {2, head + "Frequency(Hz)     Phase(deg)\r\n" + Rows("F\t V", {phase})},
        {4, head + "Frequency(Hz)   Group delay(ms)\r\n" + Rows("F\t V", {delay})},
    };
    // One body is expected for both separators: the text export keeps the decimal point even when
    // a comma is asked for.
    for (const Case& c : cases)
        for (int separator : {'.', ','})
            EXPECT_EQ(WrittenExport(DftTextExportLines(ExportFixture(c.kind)), false, separator), c.body)
                << c.kind << " " << static_cast<char>(separator);
}

TEST(DftExport, CsvAtBothDecimalSeparators) {
    struct Case { int kind; std::string point; std::string comma; };
    // With a decimal comma the fields are parted by semicolons, or 3000,000 would read as two
    // fields. The group delay rows are written out because their frequency has one decimal and is
    // padded to eight characters, unlike the other kinds.
    const Case cases[] = {
        {1, "Frequency(Hz),  Magnitude(dB)\r\n" + Rows("F, V", {"0.0000 6.0206 6.0206 6.0206 6.0206 6.0206 6.0206 6.0206"}),
         "Frequency(Hz);  Magnitude(dB)\r\n0,000; 0,0000\r\n3000,000; 6,0206\r\n6000,000; 6,0206\r\n9000,000; 6,0206\r\n"
         "12000,000; 6,0206\r\n15000,000; 6,0206\r\n18000,000; 6,0206\r\n21000,000; 6,0206\r\n"},
        {3, "Frequency(Hz),  Magnitude(dB),   Phase(deg)\r\n0.000, 0.0000, 0.0000\r\n3000.000, 6.0206, 54.0000\r\n"
            "6000.000, 6.0206, 108.0000\r\n9000.000, 6.0206, 162.0000\r\n12000.000, 6.0206, -144.0000\r\n"
            "15000.000, 6.0206, -90.0000\r\n18000.000, 6.0206, -36.0000\r\n21000.000, 6.0206, 18.0000\r\n",
         "Frequency(Hz);  Magnitude(dB);   Phase(deg)\r\n0,000; 0,0000; 0,0000\r\n3000,000; 6,0206; 54,0000\r\n"
         "6000,000; 6,0206; 108,0000\r\n9000,000; 6,0206; 162,0000\r\n12000,000; 6,0206; -144,0000\r\n"
         "15000,000; 6,0206; -90,0000\r\n18000,000; 6,0206; -36,0000\r\n21000,000; 6,0206; 18,0000\r\n"},
        {4, "Frequency(Hz),  Group delay(ms)\r\n     0.0,  -5.000000E-02\r\n  3000.0,  -5.000000E-02\r\n"
            "  6000.0,  -5.000000E-02\r\n  9000.0,  -5.000000E-02\r\n 12000.0,  -5.000000E-02\r\n"
            " 15000.0,  -5.000000E-02\r\n 18000.0,  -5.000000E-02\r\n 21000.0,  -5.000000E-02\r\n",
         "Frequency(Hz);  Group delay(ms)\r\n     0,0;  -5,000000E-02\r\n  3000,0;  -5,000000E-02\r\n"
         "  6000,0;  -5,000000E-02\r\n  9000,0;  -5,000000E-02\r\n 12000,0;  -5,000000E-02\r\n"
         " 15000,0;  -5,000000E-02\r\n 18000,0;  -5,000000E-02\r\n 21000,0;  -5,000000E-02\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenExport(DftCsvExportLines(ExportFixture(c.kind)), true, '.'), c.point) << c.kind;
        EXPECT_EQ(WrittenExport(DftCsvExportLines(ExportFixture(c.kind)), true, ','), c.comma) << c.kind;
    }
}

TEST(DftExport, UnwritablePathSaysSo) {
    // The recorder has to exist before the export runs, since the message is shown during the
    // call.
    RecordingMessages messages;
    EXPECT_FALSE(WriteDftExport("/nonexistent-folder/dtf.txt", DftTextExportLines(ExportFixture(1)), false));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
}

// The five exports byte for byte against the reference script's files: each units and
// microphone case, both decimal separators, CR LF endings and the view's level offset.
#include "FixtureFiles.h"

#include "steppedsine/TarviExports.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The record the script exports (its export_record()).
TarviData ExportRecord(int micPosition, int numChannels) {
    // Six points carry level and phase, but the harmonic arrays are shorter on purpose: five
    // values of d2 and THD, four of d3 and three of d4. The distortion exports must therefore drop
    // columns line by line, and the sixth point has none.
    TarviData r;
    const float f[] = {20, 31.5f, 1000, 2500, 10000, 20000};
    const float m[] = {85.5f, 86.25f, 87, 86.75f, 84.125f, 80};
    const float p[] = {-12.25f, 10.5f, 0, -45.75f, 120, -179.5f};
    for (int i = 0; i < 6; ++i)
        r.AddPoint(f[i], m[i], p[i]);
    // These are levels in dB like the magnitudes, and the export turns them into percent of the
    // fundamental. At 20 Hz d2 is 25.5 against 85.5, so -60 dB or 0.1 %.
    const float d2[] = {25.5f, 30, 40, 35, 20}, d3[] = {20, 27, 33, 30}, d4[] = {10, 12, 15};
    const float thd[] = {27, 31.7f, 41, 36.2f, 21};
    std::copy(std::begin(d2), std::end(d2), r.d2);
    std::copy(std::begin(d3), std::end(d3), r.d3);
    std::copy(std::begin(d4), std::end(d4), r.d4);
    std::copy(std::begin(thd), std::end(thd), r.thd);
    // The copies above fill the arrays only. These counts say how many leading values are valid
    // and must match the lengths of d2, d3 and d4.
    r.nD2 = 5;
    r.nD3 = 4;
    r.nD4 = 3;
    r.micPosition = micPosition;
    r.numChannels = numChannels;
    r.micSensitivity = 0.01f;
    return r;
}

// A name not listed here falls through to MagnDistCsv, so a misspelt kind in the fixture list
// shows up as a byte mismatch and not as an error of its own.
TarviExport KindOf(const std::string& name) {
    if (name == "phase-txt") return TarviExport::MagnPhaseTxt;
    if (name == "phase-frd") return TarviExport::MagnPhaseFrd;
    if (name == "phase-csv") return TarviExport::MagnPhaseCsv;
    if (name == "dist-txt") return TarviExport::MagnDistTxt;
    return TarviExport::MagnDistCsv;
}

}  // namespace

TEST(TarviExports, ByteExactAgainstTheReferenceFiles) {
    // A desktop locale with a decimal comma must not leak into the numbers.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const auto rows = FixtureRows("exports.txt");
    // Without this check a shortened or empty list would run fewer comparisons and still pass.
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows) {
        // Columns 3 and 4 of a row are the microphone position and channel count. Column 0 names
        // the expected file, 1 the kind, 2 the units, and the first character of 5 is the decimal
        // separator.
        const TarviData r = ExportRecord(std::stoi(row[3]), std::stoi(row[4]));
        const std::string text = TarviExportText(KindOf(row[1]), r, std::stoi(row[2]), row[5][0]);
        EXPECT_EQ(text, ReadFixtureBytes(row[0])) << row[0];
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(TarviExports, SingleChannelLevelsHaveNo283VoltTerm) {
    const std::string single = TarviExportText(TarviExport::MagnPhaseFrd, ExportRecord(2, 1), 1, '.');
    const std::string single0 = TarviExportText(TarviExport::MagnPhaseFrd, ExportRecord(2, 1), 0, '.');
    const std::string dual = TarviExportText(TarviExport::MagnPhaseFrd, ExportRecord(2, 2), 1, '.');
    // With one channel the units setting must make no difference. The two-channel text at units 1
    // does differ, which shows that the setting is not simply ignored.
    EXPECT_EQ(single, single0);
    EXPECT_NE(single, dual);
    // The first level is 85.5 - 20 log10(0.01 x 0.00002) = 85.5 + 133.979 = 219.479, with the
    // sensitivity of 0.01 and the 20 uPa reference.
    EXPECT_EQ(single.substr(0, single.find("\n") + 1), "   20.00\t 219.479\t  -12.25\r\n");
}

TEST(TarviExports, EmptyRecordAndHeaderChoice) {
    TarviData none;
    EXPECT_EQ(TarviExportText(TarviExport::MagnPhaseCsv, none, 0, '.'), "Freq(Hz), Magn(dB), Phase(deg)\r\n");
    // The FRD form has no header line, so an empty record gives an empty text, while the CSV form
    // above still writes its header.
    EXPECT_EQ(TarviExportText(TarviExport::MagnPhaseFrd, none, 0, '.'), "");
    const std::string text = TarviExportText(TarviExport::MagnDistTxt, none, 0, '.');
    EXPECT_NE(text.find("Start frequency: 0.0\r\nStop  frequency: 0.0\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tDist3(%)\r\n"), std::string::npos);

    // Only the 2nd harmonic on every point: four values a line under the three-harmonic header.
    TarviData r = ExportRecord(0, 2);
    // nD2 stays 5, so the first five points keep their THD and second harmonic.
    r.nD3 = r.nD4 = 0;
    const std::string csv = TarviExportText(TarviExport::MagnDistCsv, r, 0, '.');
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Freq(Hz), Magn(dB), THD(%), Dist2(%), Dist3(%)");
    // THD is 27 - 85.5 = -58.5 dB, which is 0.11885 %, and the second harmonic is -60 dB, which is
    // 0.10000 %. No empty columns follow for the missing harmonics.
    EXPECT_NE(csv.find("\r\n   20.00,  85.5000,  0.11885,  0.10000\r\n"), std::string::npos) << csv;
    // The last point has no distortion: two values.
    EXPECT_NE(csv.find("\r\n20000.00,  80.0000\r\n"), std::string::npos);
}

TEST(TarviExports, UnwritableFileSaysSo) {
    TempFolder folder;
    RecordingMessages messages;
    // The folder "missing" is never created, so opening the file fails. The call has to return
    // false and show one message.
    EXPECT_FALSE(WriteTarviExport((folder / "missing" / "x.txt").string(), "a\r\n"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
    const auto path = (folder / "ok.txt").string();
    ASSERT_TRUE(WriteTarviExport(path, "a\r\nb\r\n"));
    // Binary mode keeps the CR LF pairs as they are on disk; a text-mode read could turn them into
    // bare LF on some platforms and hide a wrong ending.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb\r\n");
}

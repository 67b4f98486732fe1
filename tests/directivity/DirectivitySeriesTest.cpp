// tests/directivity/DirectivitySeriesTest.cpp — finding the files of a series and making a data
// set of them: mirroring, the -180 copy, normalising, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/PirFile.h"
#include "directivity/DirectivitySeries.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// An impulse of height `amplitude`: its curve is flat at 20 log10(amplitude) above the scaling.
void WriteImpulse(const std::filesystem::path& path, float amplitude) {
    PirHeader header = NewDocumentHeader(48000, false, 10);
    // WritePirFile gets a bare pointer, so the header's count must equal the length of the vector
    // below.
    header.NumSamples = 4096;
    std::vector<float> x(4096, 0.0f);
    x[100] = amplitude;
    // The stream closes when the function returns, so the file is complete before a test lists or
    // reads it.
    std::ofstream out(path, std::ios::binary);
    WritePirFile(out, header, x.data(), "");
}

// The cosine takes half the angle, so the value falls steadily from 1.0 at 0 degrees to 0.2 at 180
// and is the same for an angle and its negative. 0 degrees is therefore the loudest.
float Amplitude(int angle) { return 0.2f + 0.8f * std::fabs(std::cos(angle * 3.14159265f / 360)); }

std::vector<std::string> Names(const std::vector<SeriesFile>& files) {
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.Name);
    return names;
}

} // namespace

TEST(DirectivitySeries, ListsTheChosenFilesSeriesOnly) {
    TempFolder folder;
    for (const char* name : {"spk_hor_deg0.pir", "spk_hor_deg15.PIR", "SPK_HOR_DEG30.pir", "spk_hor_deg0455.pir",
                             "spk_hor_deg400.pir", "spk_hor_degx.pir", "spk_ver_deg30.pir", "spk_hor_deg20.txt"})
        WriteImpulse(folder / name, 1);
    std::string message;
    // The path is in lower case while the file was written in capitals: the series is matched
    // without regard to case.
    const auto files = ListSeriesFiles((folder / "spk_hor_deg30.pir").string(), &message);
    // The order is by name with capitals first, not by angle, so "0455" comes before "15". The
    // names with 400 degrees, no number, another series or another extension are left out.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"SPK_HOR_DEG30.pir", "spk_hor_deg0.pir", "spk_hor_deg0455.pir",
                                                      "spk_hor_deg15.PIR"}));
    EXPECT_TRUE(message.empty());
    ASSERT_EQ(files.size(), 4u);
    // The digits "0455" mean 45.5 degrees. The column text rounds this to 46 and pads it to four
    // characters.
    EXPECT_FLOAT_EQ(files[2].Angle, 45.5f);
    EXPECT_EQ(SeriesAngleText(files[2].Angle), "  46");
    EXPECT_EQ(files[0].Folder, folder.Path().string());

    EXPECT_TRUE(ListSeriesFiles((folder / "spk_hor.pir").string(), &message).empty());
    EXPECT_EQ(message, kSeriesNameMessage);
}

TEST(DirectivitySeries, ColumnTexts) {
    // The change to KB comes at 10240 bytes, which is 10 * 1024; one byte less is still shown in
    // full.
    EXPECT_EQ(SeriesSizeText(10239), "10239 B");
    EXPECT_EQ(SeriesSizeText(10240), "10 KB");
    EXPECT_EQ(SeriesAngleText(-30), " -30");
    for (auto [index, bands] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{2, 6}, std::pair{3, 9}, std::pair{4, 12}})
        EXPECT_EQ(SmoothingBandsOfIndex(index), bands) << index;
}

TEST(DirectivitySeries, Refusals) {
    const std::vector<SeriesFile> fifteens = {{0, "a_deg0.pir", ""}, {15, "a_deg15.pir", ""}, {30, "a_deg30.pir", ""}};
    EXPECT_EQ(MakeDirectivityRefusal(fifteens, 10), "Reference angle is not in file list");
    EXPECT_EQ(MakeDirectivityRefusal(fifteens, 15), "");
    // Angle 0 is missing from an empty list too, so the message shows that emptiness is judged
    // before the reference angle.
    EXPECT_EQ(MakeDirectivityRefusal({}, 0), "You must choose a file to complete operation!");
    // Every entry has the reference angle 0, so the refusal can come from the count alone.
    EXPECT_EQ(MakeDirectivityRefusal(std::vector<SeriesFile>(361, fifteens[0]), 0), kTooManyAnglesMessage);
}

TEST(DirectivitySeries, OneSidedSeriesIsMirroredAndNormalisedToItsReference) {
    TempFolder folder;
    for (int angle : {0, 15, 30, 45})
        WriteImpulse(folder / ("spk_deg" + std::to_string(angle) + ".pir"), Amplitude(angle));
    std::string message;
    const auto files = ListSeriesFiles((folder / "spk_deg0.pir").string(), &message);
    CDirectivityData set;
    MakeDirectivityOptions options;
    options.Normalize = true;
    options.UserInfo = "tweeter";
    MakeDirectivityData(set, files, options);
    // Four files give seven curves: 15, 30 and 45 are copied to the negative side, and 0 is not
    // doubled.
    EXPECT_EQ(set.Angles, (std::vector<float>{-45, -30, -15, 0, 15, 30, 45}));
    const int zero = set.IndexOfAngle(0);
    for (int j = 0; j < set.AngleCount(); ++j) {
        // Comparing differences cancels the FFT scaling and the normalising. At 45 degrees the
        // amplitude is about 0.939, so about -0.55 dB is expected.
        const double expected = 20 * std::log10(Amplitude(static_cast<int>(set.Angles[j])) / Amplitude(0));
        EXPECT_NEAR(set.Curves[j][50] - set.Curves[zero][50], expected, 0.01) << set.Angles[j];
    }
    EXPECT_EQ(set.Normalized, 1);
    EXPECT_FLOAT_EQ(set.NormalizationLevel, set.Curves[zero][0]);
    EXPECT_EQ(set.UserInfo, "tweeter");
    EXPECT_EQ(set.Smoothing, 3);
}

TEST(DirectivitySeries, MissingMinus180IsACopyOf180AndUnreadableFilesAreLeftOut) {
    TempFolder folder;
    for (int angle = -90; angle <= 180; angle += 30)
        WriteImpulse(folder / ("spk_deg" + std::to_string(angle) + ".pir"), Amplitude(angle));
    WriteWholeFile(folder / "spk_deg5.pir", "damaged");
    std::string message;
    const auto files = ListSeriesFiles((folder / "spk_deg0.pir").string(), &message);
    // Ten good files and the damaged one: listing goes by name, so the bad content shows up later,
    // when the files are read.
    ASSERT_EQ(files.size(), 11u);
    CDirectivityData set;
    MakeDirectivityOptions options;
    options.LowFrequency = 1000;
    options.HighFrequency = 1000; // low becomes 500
    RecordingMessages messages;
    MakeDirectivityData(set, files, options);
    EXPECT_EQ(messages.shown.size(), 1u); // the damaged file's
    // The series has negative angles of its own, so it is not mirrored: -120 and -150 stay absent,
    // and just -180 is added.
    EXPECT_EQ(set.Angles, (std::vector<float>{-180, -90, -60, -30, 0, 30, 60, 90, 120, 150, 180}));
    EXPECT_EQ(set.Curves.front(), set.Curves.back());
    EXPECT_FLOAT_EQ(set.Frequencies.front(), 500);
    EXPECT_EQ(set.Normalized, 0);
    // Index 4 is 0 degrees, after -180, -90, -60 and -30.
    EXPECT_NEAR(*std::max_element(set.Curves[4].begin(), set.Curves[4].end()), 0, 1e-4); // 0 degrees is loudest
}

/*
 * Checks the helpers behind image export, text export, clock arithmetic and graph fonts. Most
 * cases pass plain values in and compare the results, but some depend on process-wide state: the
 * decimal separator is saved and put back around each use, and the time zone is set before local
 * time is needed. RecordingMessages stands in for the user, collecting messages and giving the
 * answers to questions.
 */
#include "core/SettingsRecords.h"
#include "ui/GraphFontChoice.h"
#include "ui/TextHelpers.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Indexes -1 and 8 give the size of index 0, and the unknown aspect 99 gives the same shape as 32.
// Code 21 halves the width; 32 takes two thirds rounded down, 800 to 533, except that width 2000
// has height 1280.
TEST(TextHelpers, ImageSizes) {
    struct Case { int index; int aspect; int w; int h; };
    for (Case c : {Case{0, 32, 500, 333}, Case{8, 32, 500, 333}, Case{0, 21, 500, 250}, Case{8, 21, 500, 250},
                   Case{-1, 21, 500, 250}, Case{3, 32, 800, 533}, Case{7, 32, 2000, 1280}, Case{7, 21, 2000, 1000},
                   Case{4, 99, 1000, 666}}) {
        IntRect r;
        GetImageSizeRect(c.index, &r, c.aspect);
        EXPECT_EQ(r, (IntRect{0, 0, c.w, c.h})) << c.index << " " << c.aspect;
    }
    const ImageCopyOptions fresh;
    EXPECT_EQ(fresh.SizeIndex, 0);
    EXPECT_EQ(fresh.AspectCode, 32);
    EXPECT_EQ(fresh.AddFileNameAndDate, 0);
    EXPECT_EQ(fresh.Destination, 0);
}

// A known extension in the name decides the format over the filter, so plot.gif stays a GIF under
// filter 1. Otherwise filters 1 to 4 append png, bmp, jpg or gif; jpeg is not among the known
// ones.
TEST(TextHelpers, ImageFileNamesSettleCaseInsensitively) {
    struct Case { const char* chosen; int filter; const char* path; ImageFormat format; };
    for (Case c : {Case{"graph.PNG", 1, "graph.PNG", ImageFormat::Png}, Case{"plot.gif", 1, "plot.gif", ImageFormat::Gif},
                   Case{"a.Jpg", 2, "a.Jpg", ImageFormat::Jpeg}, Case{"x.BMP", 3, "x.BMP", ImageFormat::Bmp},
                   Case{"Img", 1, "Img.png", ImageFormat::Png}, Case{"Img", 2, "Img.bmp", ImageFormat::Bmp},
                   Case{"Img", 3, "Img.jpg", ImageFormat::Jpeg}, Case{"Img", 4, "Img.gif", ImageFormat::Gif},
                   Case{"a.jpeg", 1, "a.jpeg.png", ImageFormat::Png}, Case{"png", 2, "png.bmp", ImageFormat::Bmp}}) {
        RecordingMessages messages;
        const std::optional<ImageFileTarget> t = SettleImageFileName(c.chosen, c.filter);
        ASSERT_TRUE(t.has_value()) << c.chosen;
        EXPECT_EQ(t->path, c.path) << c.chosen;
        EXPECT_EQ(t->format, c.format) << c.chosen;
        EXPECT_TRUE(messages.shown.empty());
    }
    RecordingMessages messages;
    // Filters 0 and 5 lie outside that range, and each refusal shows one message.
    EXPECT_FALSE(SettleImageFileName("Img", 0).has_value());
    EXPECT_FALSE(SettleImageFileName("Img", 5).has_value());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], "Bad file name extension!");
}

TEST(TextHelpers, OverwritingAsksFirst) {
    TempFolder folder;
    const std::string existing = (folder / "graph.png").string();
    WriteWholeFile(existing, "old");
    RecordingMessages messages;
    EXPECT_TRUE(ConfirmOverwrite((folder / "new.png").string()));
    EXPECT_TRUE(messages.asked.empty());
    messages.answer = false;
    EXPECT_FALSE(ConfirmOverwrite(existing));
    messages.answer = true;
    EXPECT_TRUE(ConfirmOverwrite(existing));
    EXPECT_EQ(messages.asked.size(), 2u);
}

TEST(TextHelpers, CsvLocalisation) {
    const int saved = GetDecimalSeparatorChar();
    std::string line = "1.5,2.25";
    SetDecimalSeparatorChar('.');
    LocalizeCsvLine(line);
    EXPECT_EQ(line, "1.5,2.25");
    SetDecimalSeparatorChar(',');
    LocalizeCsvLine(line);
    // Swapping the points first would make the new decimal commas look like field separators.
    EXPECT_EQ(line, "1,5;2,25");
    SetDecimalSeparatorChar(saved);
}

TEST(TextHelpers, ExportFilesEndLinesWithCrLfAndLocaliseCsv) {
    TempFolder folder;
    const int saved = GetDecimalSeparatorChar();
    SetDecimalSeparatorChar(',');
    ASSERT_TRUE(WriteExportFile((folder / "a.csv").string(), {"t,v", "0.5,1.25"}, true));
    EXPECT_EQ(ReadWholeFile(folder / "a.csv"), "t;v\r\n0,5;1,25\r\n");
    ASSERT_TRUE(WriteExportFile((folder / "a.txt").string(), {"0.5 1.25"}, false));
    EXPECT_EQ(ReadWholeFile(folder / "a.txt"), "0.5 1.25\r\n");
    // The folder is not created on the way, so the write fails.
    EXPECT_FALSE(WriteExportFile((folder / "no" / "x.txt").string(), {"x"}, false));
    SetDecimalSeparatorChar(saved);
}

TEST(TextHelpers, ClockArithmetic) {
    int h, m, s, hundredths;
    SecondsToHmsHundredths(3723.456, &h, &m, &s, &hundredths);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    // Hundredths are cut, not rounded: .456 gives 45. Likewise 86399.9 below stays at 23:59:59
    // instead of reaching 24:00:00.
    EXPECT_EQ(hundredths, 45);
    SecondsToHms(86399.9, &h, &m, &s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 59);
    EXPECT_DOUBLE_EQ(HmsToSeconds(1, 2, 3.5), 3723.5);

    // A local time of 23:59:50 plus 15 s elapsed is 00:00:05.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new zone, so that local time agrees with the UTC time built
    // by timegm.
    tzset();
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 1;
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 50;
    const std::time_t t = timegm(&when);
    h = 0;
    m = 0;
    s = 15;
    AddTimeOfDay(t, &h, &m, &s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 5);
    // The three variables carry the elapsed time in and the clock time out, so they must be filled
    // again before each call.
    h = 2;
    m = 30;
    s = 0;
    AddTimeOfDay(t, &h, &m, &s); // 23:59:50 + 2:30:00
    EXPECT_EQ(h, 2);
    EXPECT_EQ(m, 29);
    EXPECT_EQ(s, 50);
}

// At 144 dpi a width of 700 counts as 700 x 96 / 144, about 467, and drops to tier 0 as 499 does.
// At 50 dpi the tier stays at 1.
TEST(GraphFontChoice, TiersByClientSizeAndDpi) {
    struct Case { int w; int h; int dpi; int tier; };
    for (Case c : {Case{700, 600, 96, 1}, Case{700, 600, 144, 0}, Case{499, 900, 96, 0}, Case{1200, 700, 96, 3},
                   Case{1199, 700, 96, 2}, Case{800, 499, 96, 1}, Case{700, 600, 50, 1}})
        EXPECT_EQ(GraphFontTier(c.w, c.h, c.dpi), c.tier) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(GraphNormalFontPoints(1), 10.0f);
    EXPECT_EQ(GraphLargeFontPoints(1), 11.5f);
    EXPECT_EQ(GraphSmallFontPoints(3), 12.5f);
}

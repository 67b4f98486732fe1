// tests/spl/SplLogsTest.cpp — the statistics report and the six logs of the SPL history: golden
// files at both decimal separators, one row per stored record, and the refusals.
#include "core/SettingsRecords.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace {

// Clock times of the logs are local: the tests run in UTC.
class SplLogs : public ::testing::Test {
protected:
    void SetUp() override {
        // tzset() makes the C library take up the changed variable; without it, local times could
        // still follow the machine's own zone.
        setenv("TZ", "UTC", 1);
        tzset();
        SetDecimalSeparatorChar('.');
    }
    // The separator is shared by the whole process, so it is put back after each test, even one
    // that failed with the comma set.
    void TearDown() override { SetDecimalSeparatorChar('.'); }
};

// A stopped run of `seconds` seconds started on 14 March 2024 at 9:05:07, with an overload in
// second 13 and the meter's trim applied.
CSplHistory StoppedRun(int seconds) {
    CSplHistory h;
    h.Init('C', 'A', 3600, 1.0, 0.1);
    h.Restart(1710407107);
    for (int s = 0; s < seconds; ++s) {
        // The levels climb from 60 to 71 dB in half-dB steps and start over every 23 values. As 23
        // and 10 share no factor, the pattern shifts from second to second and a row taken from
        // the wrong place shows.
        for (int b = 0; b < 10; ++b) h.AddFastLevel(60.0f + float((s * 10 + b) % 23) * 0.5f);
        // The Leq grows by 0.1 dB a second, so second 20 has 72.0 dB. Runs shorter than 14 seconds
        // have no overload.
        h.AddSecondRecord(70.0f + 0.1f * float(s), 55.0f + float(s % 7), 58.0f + float(s % 5), 90.0f + float(s % 11),
                          s == 13 ? 1 : 0);
    }
    // Leaves ten Fast values for each second but the last and one more: 21 seconds keep 201 values
    // and a recorded time of 20.1 s.
    h.TrimFastRecord();
    h.SetExtremes(61, 55, 71, 60, 62, 58, 100.25f);
    h.impulseLeq = 64.5f;
    return h;
}

// Counts the lines that begin with the prefix, the first line of the text excepted, since a match
// needs a CR LF before it. Stepping on by one character keeps the search from finding the same
// place again.
int CountLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find("\r\n" + prefix, at)) != std::string::npos; ++at) ++n;
    return n;
}

std::string Golden(const std::string& name) { return ReadWholeFile(std::string(KELVO_FIXTURE_DIR) + "/" + name); }

}  // namespace

TEST_F(SplLogs, AllSixLogsMatchTheirGoldenFilesAtBothSeparators) {
    const CSplHistory h = StoppedRun(21);
    const struct {
        SplLog log;
        const char* golden;
        bool csv;
    } logs[] = {{SplLog::FastText, "log-100ms.txt", false},   {SplLog::SecondText, "log-1s.txt", false},
                {SplLog::TenSecondText, "log-10s.txt", false}, {SplLog::FastCsv, "log-100ms.csv", true},
                {SplLog::SecondCsv, "log-1s.csv", true},       {SplLog::TenSecondCsv, "log-10s.csv", true}};
    for (char separator : {'.', ','}) {
        SetDecimalSeparatorChar(separator);
        for (const auto& l : logs) {
            // This leaves nine comparisons: six logs with the point and the three CSV logs with
            // the comma.
            if (separator == ',' && !l.csv)
                continue;  // text logs keep the point
            const std::string name = std::string(separator == ',' ? "comma-" : "") + l.golden;
            const std::string text = SplLogText(h, l.log);
            // With the variable set, the golden file is rewritten from the present output. The
            // temporary stream closes at the end of the statement, so the comparison below reads
            // the complete new file.
            if (std::getenv("KELVO_WRITE_SPL_GOLDEN"))
                std::ofstream(std::string(KELVO_FIXTURE_DIR) + "/" + name, std::ios::binary) << text;
            EXPECT_EQ(text, Golden(name)) << name;
        }
    }
    // Text logs are the same whatever the separator.
    EXPECT_EQ(SplLogText(h, SplLog::SecondText), Golden("log-1s.txt"));
}

TEST_F(SplLogs, CommaSeparatorTurnsTheDateLineAsTheUserSeesIt) {
    SetDecimalSeparatorChar(',');
    const std::string text = SplLogText(StoppedRun(21), SplLog::SecondCsv);
    // The hour has three digits here, while the rows of the logs begin with a plain "9:".
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Date; 03/14/2024; Time;009:05:07; ");
    // The value fits the run: the last Leq of 72.0 dB plus 10 * log10(20.1 s) gives 85.03 dB,
    // written with the comma.
    EXPECT_NE(text.find("\r\nLCE; 85,03 dB; ; ; \r\n"), std::string::npos);  // CR LF, not CR CR LF
}

TEST_F(SplLogs, EveryStoredRecordGetsARowAndLinesEndInCrLf) {
    // The lengths lie on both sides of full tens, where a row is most easily lost or added.
    for (int seconds : {11, 19, 20, 21, 25}) {
        const CSplHistory h = StoppedRun(seconds);
        const std::string second = SplLogText(h, SplLog::SecondText);
        const std::string fast = SplLogText(h, SplLog::FastText);
        const std::string ten = SplLogText(h, SplLog::TenSecondCsv);
        // Rows begin with the clock: 9 o'clock here.
        EXPECT_EQ(CountLines(second, "9:"), int(h.secondCount)) << seconds;
        EXPECT_EQ(CountLines(fast, "9:"), int(h.fastCount)) << seconds;
        // The count goes by stored seconds and not by the recorded time: 20 seconds are trimmed to
        // 19.1 s and still give two rows, as do 25, while 19 give one.
        EXPECT_EQ(CountLines(ten, "9:"), seconds / 10) << seconds;  // complete ten seconds only
        for (const std::string* t : {&second, &fast, &ten}) {
            EXPECT_EQ(t->find("\r\r"), std::string::npos) << seconds;
            // Equal numbers of CR and LF, with no two CRs in a row, rule out a bare LF or a
            // doubled CR.
            EXPECT_EQ(std::count(t->begin(), t->end(), '\n'), std::count(t->begin(), t->end(), '\r')) << seconds;
        }
    }
    // The last stored second has its row: 25 seconds, trimmed to 24.1 s.
    const std::string text = SplLogText(StoppedRun(25), SplLog::SecondText);
    // The start at 9:05:07 plus 25 seconds is 9:05:32, so a row is stamped with the end of its
    // second even where the trimmed time stops earlier.
    EXPECT_NE(text.find("\r\n9:05:32  \t25.0"), std::string::npos);
}

TEST_F(SplLogs, TenSecondRowsMarkAnOverloadAnywhereInTheirInterval) {
    const std::string text = SplLogText(StoppedRun(20), SplLog::TenSecondText);
    // The rows are found by the end of their intervals, 10 and 20 seconds after the start at
    // 9:05:07.
    const std::size_t first = text.find("\r\n9:05:17");
    const std::size_t second = text.find("\r\n9:05:27");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    const std::string row1 = text.substr(first + 2, text.find("\r\n", first + 2) - first - 2);
    // Cuts out the row without its line ends. If no CR LF follows, the length becomes very large
    // and substr stops at the end of the text, so a last row works too.
    const std::string row2 = text.substr(second + 2, text.find("\r\n", second + 2) - second - 2);
    EXPECT_EQ(row1.back(), '0') << row1;
    EXPECT_EQ(row2.back(), '1') << row2;  // second 13 lies in the second interval
}

TEST_F(SplLogs, StatisticsSummaryAndPercentTable) {
    CSplHistory shortRun = StoppedRun(5);
    // Two hours are claimed for a five-second run. The summary prints them as 002:00:00, while the
    // percent table still finds too little data, so it doesn't go by this time.
    shortRun.recordedTime = 7200;
    const std::string few = SplStatisticsText(shortRun);
    EXPECT_EQ(few.substr(0, few.find("\r\n")), " Date:03/14/2024 Time: 009:05:07");
    EXPECT_NE(few.find(" Total Recording Time: 002:00:00\r\n\r\n"), std::string::npos);
    EXPECT_NE(few.find("\r\n Percent-exceeding levels Ln:\r\n Not enough measurement data to show\r\n"), std::string::npos);

    const std::string full = SplStatisticsText(StoppedRun(21));
    EXPECT_EQ(full, Golden("statistics.txt"));
    // 72.00 is the Leq of the last second, 70 + 0.1 * 20, and not an average over the run; 64.50
    // is the impulse value set in StoppedRun().
    EXPECT_NE(full.find(" LCeqT=72.00 dB, LAIeq=64.50 dB\r\n"), std::string::npos);
    EXPECT_NE(full.find(" LCpk,max =100.25 dB\r\n"), std::string::npos);
    EXPECT_EQ(full.substr(full.size() - 4), "90.0");  // the last row has no line end
    if (std::getenv("KELVO_WRITE_SPL_GOLDEN"))
        std::ofstream(std::string(KELVO_FIXTURE_DIR) + "/statistics.txt", std::ios::binary) << full;
}

TEST_F(SplLogs, ExportsRefuseWhatTheHistoryCannotGive) {
    TempFolder folder;
    const std::string path = (folder / "log.txt").string();
    CSplHistory empty;
    RecordingMessages messages;
    // The ten-second logs are left out here because they have a refusal of their own, tested next.
    for (SplLog log : {SplLog::FastText, SplLog::SecondText, SplLog::FastCsv, SplLog::SecondCsv}) {
        EXPECT_FALSE(ExportSplLog(empty, log, path));
        EXPECT_EQ(messages.shown.back(), "Load or record some data, first!");
    }
    for (SplLog log : {SplLog::TenSecondText, SplLog::TenSecondCsv}) {
        // Nine seconds is the longest run without one complete interval of ten.
        EXPECT_FALSE(ExportSplLog(StoppedRun(9), log, path));
        EXPECT_EQ(messages.shown.back(), "File must contain at least 10 second of data!");
    }
    CSplHistory noFast;
    // Cleared before Init(), so the history is set up without a Fast array.
    noFast.curveFlags[kSplFast] = 0;
    noFast.Init('A', 'A', 60, 1, 0.1);
    noFast.AddSecondRecord(1, 2, 3, 4, 0);
    // With no Fast values the history could be refused as empty first; a count above zero lets the
    // export get as far as the missing curve.
    noFast.fastCount = 5;  // as a loaded file may say without carrying the curve
    EXPECT_FALSE(ExportSplLog(noFast, SplLog::FastCsv, path));
    EXPECT_EQ(messages.shown.back(), "Fast Level in 100 ms interval is not recorded!");
    // The refusals above all used this path, so they must come before the file is created.
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_FALSE(ExportSplLog(StoppedRun(12), SplLog::SecondText, (folder / "no" / "x.txt").string()));
    EXPECT_EQ(messages.shown.back(), "Can't create the file");
    ASSERT_TRUE(ExportSplLog(StoppedRun(12), SplLog::SecondText, path));
    // StoppedRun() gives the same history on every call, so the file can be compared with a text
    // made from a second run. Equal bytes also show that the line ends are written unchanged.
    EXPECT_EQ(ReadWholeFile(path), SplLogText(StoppedRun(12), SplLog::SecondText));
}

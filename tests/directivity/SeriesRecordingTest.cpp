// tests/directivity/SeriesRecordingTest.cpp — the steps of a recorded series against a host
// that records what it was asked: the angles turned to, the files saved, the texts shown, and
// the refusals and failures that stop or hold a series.
#include <gtest/gtest.h>

#include <filesystem>

#include "directivity/SeriesFrExport.h"
#include "directivity/SeriesRecording.h"
#include "directivity/SeriesSteps.h"
#include "support/TempFolder.h"

namespace {

// Stands in for the dialog and its hardware. Calls return at once and only note what was asked, so
// no table turns, no time passes and no file is written. The test itself then reports the end of a
// pause or a measurement by calling PauseOver and Measured on the series. Moves and saves succeed
// unless a test arranges otherwise.
class RecordingHost : public SeriesHost {
public:
    std::vector<int> moves;
    std::vector<std::string> saved;   // file names
    std::vector<std::string> nextTexts;
    std::vector<std::string> messages;
    int measurementsStarted = 0;
    int pauses = 0;
    bool nextQueued = false;
    bool controlsEnabled = true;
    bool recordEnabled = true;
    // The default, 1000, is an angle that no series here reaches, so no move fails until a test
    // sets another.
    int failMovesAt = 1000; // an angle whose move fails

    int MoveTurntable(int angle) override {
        // Noted before the result is decided, so a failed move is in the list too, and a second
        // try shows up as the same angle twice.
        moves.push_back(angle);
        return angle == failMovesAt ? kTurntableDriverFailed : 0;
    }
    void StartPause(int) override { ++pauses; }
    void StartMeasurement() override { ++measurementsStarted; }
    bool SaveResponse(const std::string& path) override {
        saved.push_back(std::filesystem::path(path).filename().string());
        return true;
    }
    // Only sets a flag. RunAutomatic looks at it after the step, so the next Record is never
    // called from inside the series' own code.
    void QueueNextRecord() override { nextQueued = true; }
    void EnableControls(bool enable) override { controlsEnabled = enable; }
    void EnableRecord(bool enable) override { recordEnabled = enable; }
    void ShowSavedName(const std::string&) override {}
    void ShowNextText(const std::string& text) override { nextTexts.push_back(text); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ClearSeriesOverlays() override { ++overlayClears; }
    void DropOverlayOption() override { overlayDropped = true; }
    // The result tells the series whether an overlay really was added, and it is this result that
    // counts towards the overlay bound. exported gets an entry for each call, while frdFiles and
    // overlays grow only when their option was asked for.
    bool ExportFrequencyResponse(const std::string& path, bool saveFrd, bool addOverlay) override {
        exported.push_back(std::filesystem::path(path).filename().string());
        frdFiles += saveFrd;
        overlays += addOverlay;
        return addOverlay;
    }

    int overlayClears = 0;
    bool overlayDropped = false;
    std::vector<std::string> exported;
    int frdFiles = 0;
    int overlays = 0;
};

// Runs an automatic series as the dialog's events would: Record, the pause, the measurement,
// and the queued Record, until the series stops asking for more (at most `limit` steps).
void RunAutomatic(SeriesRecording& series, RecordingHost& host, int limit = 400) {
    // Stands for the user's first click on Record; later rounds need the series to ask for them.
    host.nextQueued = true;
    for (int step = 0; step < limit && host.nextQueued; ++step) {
        // Cleared before the step, so that a request left from the step before cannot keep the
        // loop going.
        host.nextQueued = false;
        const int started = host.measurementsStarted;
        series.Record();
        // A step that got under way has asked for a pause or started a measurement. pauses is set
        // back to 0 after each step for this test; measurementsStarted keeps growing and is
        // compared with its value before the step.
        if (host.pauses == 0 && host.measurementsStarted == started)
            return; // refused or failed before measuring
        series.PauseOver();
        series.Measured();
        host.pauses = 0;
    }
}

// An angle of -30 with the base "spk" gives "spk_deg-30.pir": the sign stays in the name.
std::vector<std::string> Names(const std::string& base, std::initializer_list<int> angles) {
    std::vector<std::string> names;
    for (int a : angles)
        names.push_back(base + "_deg" + std::to_string(a) + ".pir");
    return names;
}

} // namespace

TEST(SeriesRecording, AutomaticSeriesTurnsSavesAndEndsAtTheStopAngle) {
    TempFolder folder;
    struct Case {
        int start, step, stop;
        std::vector<std::string> names;
    } cases[] = {
        {0, 15, 45, Names("spk", {0, 15, 30, 45})},
        {90, -30, -90, Names("spk", {90, 60, 30, 0, -30, -60, -90})},
        {0, 20, 50, Names("spk", {0, 20, 40})},
    };
    // The stop angle need not be hit: from 0 by 20 to 50 the series saves 0, 20 and 40, and ends
    // because 60 would be past 50.
    for (const Case& c : cases) {
        RecordingHost host;
        SeriesRecording series(host);
        series.Mode = kSeriesAutomatic;
        series.Driver.DriverType = kTurntableNetworkDriver;
        series.Folder = folder.Path().string();
        series.Base = "spk";
        series.Start = c.start;
        series.Step = c.step;
        series.Stop = c.stop;
        RunAutomatic(series, host);
        EXPECT_EQ(host.saved, c.names) << c.start << " " << c.step << " " << c.stop;
        // One move for each saved file, so the table is also sent to the start angle. The
        // assertion guards the indexing below.
        ASSERT_EQ(host.moves.size(), c.names.size());
        for (std::size_t i = 0; i < host.moves.size(); ++i)
            EXPECT_EQ(host.moves[i], c.start + static_cast<int>(i) * c.step);
        EXPECT_EQ(host.nextTexts.back(), "Start");
        // For the first case this is "Next: 15" with a degree sign, whose UTF-8 bytes are C2 B0.
        // The angle shown is the one after the step being recorded.
        EXPECT_EQ(host.nextTexts.front(), "Next: " + std::to_string(c.start + c.step) + "\xC2\xB0");
        EXPECT_FALSE(series.Running());
        // The end puts the angle back to the start, so a further Record would begin the series
        // anew.
        EXPECT_EQ(series.CurrentAngle(), c.start);
        EXPECT_TRUE(host.controlsEnabled);
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST(SeriesRecording, AFullTurnKeepsItsLastAngleAndAZeroStepNeverEnds) {
    TempFolder folder;
    RecordingHost host;
    SeriesRecording series(host);
    series.Mode = kSeriesAutomatic;
    series.DisableDriver = true; // only pauses: no table to turn
    series.Folder = folder.Path().string();
    series.Start = 0;
    series.Step = 10;
    series.Stop = 360;
    RunAutomatic(series, host);
    // From 0 to 360 by 10 there are 36 steps and so 37 angles. 360 is kept as an angle of its own
    // and not folded back to 0, which would overwrite the first file.
    ASSERT_EQ(host.saved.size(), 37u);
    EXPECT_EQ(host.saved.back(), "untitled_hor_deg360.pir");
    EXPECT_TRUE(host.moves.empty());

    RecordingHost still;
    SeriesRecording same(still);
    same.Mode = kSeriesAutomatic;
    same.DisableDriver = true;
    same.Folder = folder.Path().string();
    same.Start = same.Stop = 10;
    same.Step = 0;
    // With a step of 0 the angle never passes the stop, so only the limit of 5 ends the loop. The
    // series is still running and has its next Record queued.
    RunAutomatic(same, still, 5);
    EXPECT_EQ(still.saved, Names("untitled_hor", {10, 10, 10, 10, 10}));
    EXPECT_TRUE(same.Running());
    EXPECT_TRUE(still.nextQueued);
}

TEST(SeriesRecording, RefusalsStartNothing) {
    TempFolder folder;
    struct Case {
        int start, step, stop;
        std::string folder;
        int driverType;
        std::string driverPath;
        const char* message;
    } cases[] = {
        {0, 10, 5, folder.Path().string(), kTurntableNetworkDriver, "", kSeriesOrderMessage},
        {45, 15, 0, folder.Path().string(), kTurntableNetworkDriver, "", kSeriesOrderMessage},
        {0, 15, 45, (folder / "missing").string(), kTurntableNetworkDriver, "", kSeriesFolderMessage},
        {0, 15, 45, "", kTurntableNetworkDriver, "", kSeriesFolderMessage},
        {0, 15, 45, folder.Path().string(), kTurntableOutsideDriver, (folder / "nodriver").string(),
         kSeriesDriverMissingMessage},
    };
    // In the first case the sign of the step is right, but 10 is more than the whole way from 0 to
    // 5, so even the second angle would be past the stop. In the second case the step leads away
    // from the stop. An empty folder is refused like a missing one.
    for (const Case& c : cases) {
        RecordingHost host;
        SeriesRecording series(host);
        series.Mode = kSeriesAutomatic;
        series.Start = c.start;
        series.Step = c.step;
        series.Stop = c.stop;
        series.Folder = c.folder;
        series.Driver.DriverType = c.driverType;
        series.Driver.DriverPath = c.driverPath;
        series.Record();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.start << " " << c.folder;
        EXPECT_TRUE(host.moves.empty());
        // Neither count can be negative, so a sum of 0 means that both are 0.
        EXPECT_EQ(host.pauses + host.measurementsStarted, 0);
        EXPECT_FALSE(series.Running());
        EXPECT_TRUE(host.controlsEnabled);
    }
}

// A table that did not arrive must not have the next response filed under its angle.
TEST(SeriesRecording, AFailedMoveStaysAtItsAngleAndTheNextRecordTriesAgain) {
    TempFolder folder;
    RecordingHost host;
    SeriesRecording series(host);
    series.Mode = kSeriesAutomatic;
    series.Driver.DriverType = kTurntableNetworkDriver;
    series.Folder = folder.Path().string();
    series.Start = 0;
    series.Step = 15;
    series.Stop = 45;
    host.failMovesAt = 30;
    // The run saves 0 and 15; the move to 30 then fails with no pause and no measurement, so
    // RunAutomatic returns early.
    RunAutomatic(series, host);
    EXPECT_EQ(host.saved, Names("untitled_hor", {0, 15}));
    EXPECT_EQ(host.messages, std::vector<std::string>{kSeriesMoveFailedMessage});
    // A failed move holds the series and does not end it: the angle stays at 30 and the controls
    // are free for another Record.
    EXPECT_TRUE(series.Running());
    EXPECT_EQ(series.CurrentAngle(), 30);
    EXPECT_TRUE(host.controlsEnabled);

    host.failMovesAt = 1000;
    RunAutomatic(series, host);
    EXPECT_EQ(host.saved, Names("untitled_hor", {0, 15, 30, 45}));
    // 30 appears twice, the failed move and its repetition, while the angles already saved are not
    // visited again.
    EXPECT_EQ(host.moves, (std::vector<int>{0, 15, 30, 30, 45}));
}

TEST(SeriesRecording, ManualSeriesWaitsForEachRecordAndBreakEndsIt) {
    TempFolder folder;
    RecordingHost host;
    SeriesRecording series(host);
    series.Mode = kSeriesManual;
    series.Folder = folder.Path().string();
    series.Base = "box_ver";
    series.Start = 0;
    series.Step = -30;
    series.Stop = -60;
    // Two of the three angles, 0 and -30, so the series is still short of its stop when it is
    // broken off. In manual mode Record starts the measurement directly, with no pause, and
    // Measured frees the Record button but queues nothing.
    for (int i = 0; i < 2; ++i) {
        series.Record();
        EXPECT_FALSE(host.controlsEnabled);
        series.Measured();
        EXPECT_TRUE(host.recordEnabled);
        EXPECT_FALSE(host.nextQueued);
        EXPECT_TRUE(series.Running());
    }
    series.BreakStop();
    EXPECT_FALSE(series.Running());
    series.Record();
    series.Measured();
    // The last 0 shows that Record after Break/Stop begins at the start angle and not at -60,
    // where the series had been heading.
    EXPECT_EQ(host.saved, Names("box_ver", {0, -30, 0}));
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(host.pauses, 0);
    EXPECT_EQ(host.measurementsStarted, 3);

    // An automatic series only goes back to its start: the next Record continues there.
    series.Mode = kSeriesAutomatic;
    series.Driver.DriverType = kTurntableNetworkDriver;
    // The manual series went on to -30 after its last save, and the automatic Record takes that
    // angle over.
    series.Record();
    EXPECT_EQ(series.CurrentAngle(), -30);
    series.BreakStop();
    EXPECT_TRUE(series.Running());
    EXPECT_EQ(series.CurrentAngle(), 0);
}

TEST(SeriesRecording, FrequencyResponsesFollowTheOptionsAndTooManyStepsDropTheOverlays) {
    TempFolder folder;
    struct Case {
        int stop, step;
        bool overlay, frd;
        int clears;
        bool dropped;
        std::size_t exports;
    } cases[] = {
        {45, 15, true, false, 1, false, 4},
        {45, 15, false, true, 0, false, 4},
        {45, 15, false, false, 0, false, 0},
        {100, 1, true, false, 1, false, 101}, // 100 steps still get overlays
        {180, 1, true, false, 0, true, 0},    // 180 do not
        {180, 1, true, true, 0, true, 181},   // the FRD files are still written
    };
    // Overlays are cleared once when a series that takes them starts, and not at all when the
    // option is off or is dropped for too many steps. A step is exported if either option still
    // stands, so with 180 steps the overlay alone gives no exports and the FRD files give 181.
    for (const Case& c : cases) {
        RecordingHost host;
        SeriesRecording series(host);
        series.Mode = kSeriesAutomatic;
        series.DisableDriver = true;
        series.Folder = folder.Path().string();
        series.Stop = c.stop;
        series.Step = c.step;
        series.AddOverlay = c.overlay;
        series.SaveFrd = c.frd;
        RunAutomatic(series, host);
        EXPECT_EQ(host.overlayClears, c.clears) << c.stop << " " << c.overlay << c.frd;
        EXPECT_EQ(host.overlayDropped, c.dropped) << c.stop << " " << c.overlay << c.frd;
        EXPECT_EQ(host.exported.size(), c.exports) << c.stop << " " << c.overlay << c.frd;
        // The start angle is not set above, so this count relies on its default being 0: 45 / 15 +
        // 1 = 4.
        EXPECT_EQ(host.saved.size(), static_cast<std::size_t>(c.stop / c.step + 1));
    }
    EXPECT_TRUE(SeriesTakesOverlays(10, 0, 10)); // a repeated angle has no step count to judge
}

TEST(SeriesRecording, ASeriesWithoutEndAddsNoMoreThanItsOverlayBound) {
    TempFolder folder;
    struct Case {
        const char* name;
        int start, step, stop;
        int firstRun; // steps before Break/Stop; the series then runs again from its start
        int steps;    // files saved in all
    } cases[] = {
        {"a repeated angle", 10, 0, 10, 0, 150},
        {"a series restarted after Break/Stop", 0, 1, 100, 60, 60 + 101},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        SeriesRecording series(host);
        series.Mode = kSeriesAutomatic;
        series.DisableDriver = true;
        series.Folder = folder.Path().string();
        series.Start = c.start;
        series.Step = c.step;
        series.Stop = c.stop;
        series.AddOverlay = true;
        series.SaveFrd = true;
        if (c.firstRun > 0) {
            // The limit cuts the run after 60 steps with the series still going. Break/Stop then
            // sends an automatic series back to its start without ending it, so the second run
            // belongs to the same series and its overlays are added to those already there.
            RunAutomatic(series, host, c.firstRun);
            series.BreakStop();
            ASSERT_TRUE(series.Running()) << c.name;
        }
        // The rest of the steps: 150 - 0 for the repeated angle, and 161 - 60 = 101 for the other,
        // which is just the angles 0 to 100. Those 101 alone would be within the bound, so the
        // first run's 60 have to be counted as well.
        RunAutomatic(series, host, c.steps - c.firstRun);
        EXPECT_EQ(static_cast<int>(host.saved.size()), c.steps) << c.name;
        // Cleared at the first start only, which is why the count must not begin again after
        // Break/Stop.
        EXPECT_EQ(host.overlayClears, 1) << c.name;
        EXPECT_EQ(host.overlays, kMaxSeriesOverlays) << c.name;
        EXPECT_EQ(host.frdFiles, c.steps) << c.name; // the FRD files go on after the bound
    }
}

TEST(SeriesRecording, StepsWithoutAResponseDoNotCountTowardsTheBound) {
    TempFolder folder;
    class GateMissingHost : public RecordingHost {
    public:
        bool ExportFrequencyResponse(const std::string& path, bool saveFrd, bool addOverlay) override {
            // The base class has to note the call first, because the next line decides by the new
            // size. The first call makes it 1, which is odd, so that step adds no overlay, and the
            // second does.
            RecordingHost::ExportFrequencyResponse(path, saveFrd, addOverlay);
            const bool added = addOverlay && exported.size() % 2 == 0; // every other step has no gate
            overlaysKept += added;
            return added;
        }
        int overlaysKept = 0;
    } host;
    SeriesRecording series(host);
    series.Mode = kSeriesAutomatic;
    series.DisableDriver = true;
    series.Folder = folder.Path().string();
    series.Start = series.Stop = 0;
    series.Step = 0;
    series.AddOverlay = true;
    // Half the steps add an overlay, so the bound is reached after twice as many. The 20 steps
    // beyond that show that the asking stops: SaveFrd is off, so nothing else calls for an export.
    RunAutomatic(series, host, 2 * kMaxSeriesOverlays + 20);
    EXPECT_EQ(host.overlaysKept, kMaxSeriesOverlays);
    EXPECT_EQ(static_cast<int>(host.exported.size()), 2 * kMaxSeriesOverlays); // then no more is asked
}

// The number has two decimals and is padded on the left to five characters, so 1.234 becomes "
// 1.23" and 12.5 fills the width as "12.50".
TEST(SeriesRecording, PauseText) {
    EXPECT_EQ(SeriesPauseText(0), " 0.00s");
    EXPECT_EQ(SeriesPauseText(1.234), " 1.23s");
    EXPECT_EQ(SeriesPauseText(12.5), "12.50s");
}

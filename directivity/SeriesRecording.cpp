// directivity/SeriesRecording.cpp — the steps of a recorded series.
#include "directivity/SeriesRecording.h"

#include <cstdio>
#include <filesystem>

#include "directivity/SeriesFrExport.h"
#include "directivity/SeriesSteps.h"

// Runs a series as a small state machine between the host's callbacks. Record starts or continues
// it: in automatic mode the table turns, the pause runs and PauseOver starts the measurement,
// while manual mode measures at once. Measured then files the result and moves angle_ on, so 0, 15
// and 45 record at 0, 15, 30 and 45 and end when 60 is reached. While running_ is set, Record
// keeps angle_ instead of going back to Start.
void SeriesRecording::Record() {
    if (const std::string refusal = SeriesAnglesRefusal(Start, Step, Stop); !refusal.empty()) {
        host_.ShowMessage(refusal);
        return;
    }
    std::error_code error;
    if (Folder.empty() || !std::filesystem::is_directory(Folder, error)) {
        host_.ShowMessage(kSeriesFolderMessage);
        return;
    }
    if (AddOverlay && !running_) {
        if (SeriesTakesOverlays(Start, Step, Stop)) {
            host_.ClearSeriesOverlays();
            overlaysAdded_ = 0;
        } else {
            AddOverlay = false;
            host_.DropOverlayOption();
        }
    }
    if (Mode == kSeriesAutomatic) {
        if (!running_) {
            angle_ = Start;
            // Checked before running_ is set, so after a refusal the next Record begins afresh and
            // checks the path again.
            if (!DisableDriver && Driver.DriverType == kTurntableOutsideDriver &&
                !std::filesystem::is_regular_file(Driver.DriverPath, error)) {
                host_.ShowMessage(kSeriesDriverMissingMessage);
                return;
            }
            running_ = true;
        }
        host_.EnableControls(false);
        // With the driver disabled no move is made, but the pause below still runs.
        if (!DisableDriver && host_.MoveTurntable(angle_) != 0) {
            // The table is not where the next file's name would say: stay at this angle, so
            // the next Record tries the same move again.
            host_.ShowMessage(kSeriesMoveFailedMessage);
            host_.EnableControls(true);
            return;
        }
        host_.StartPause(PauseSeconds);
        return;
    }
    if (!running_) {
        angle_ = Start;
        running_ = true;
    }
    host_.EnableControls(false);
    host_.StartMeasurement();
}

void SeriesRecording::PauseOver() { host_.StartMeasurement(); }

void SeriesRecording::Measured() {
    // The name needs the angle just measured, so it is built before angle_ moves on.
    const std::string path = SeriesFileName(Folder, Base, angle_, ".pir");
    host_.SaveResponse(path);
    const bool addOverlay = AddOverlay && overlaysAdded_ < kMaxSeriesOverlays;
    // The export also runs when just the FRD file is wanted; it then returns false and the overlay
    // count stays put.
    if ((SaveFrd || addOverlay) && host_.ExportFrequencyResponse(path, SaveFrd, addOverlay))
        ++overlaysAdded_;
    angle_ += Step;
    const bool goesOn = SeriesGoesOn(angle_, Step, Stop);
    host_.ShowSavedName(std::filesystem::path(path).filename().string());
    host_.ShowNextText(goesOn ? SeriesNextText(angle_) : kSeriesStartText);
    if (Mode == kSeriesAutomatic) {
        if (goesOn)
            host_.QueueNextRecord();
        else
            EndSeries();
        return;
    }
    // Between manual steps just Record comes back; the other controls stay disabled until the
    // series ends or is broken off.
    host_.EnableRecord(true);
    if (!goesOn)
        EndSeries();
}

void SeriesRecording::BreakStop() {
    // In automatic mode running_ is left alone, so the next Record skips the first-step work:
    // earlier overlays stay and keep counting towards the limit.
    if (Mode == kSeriesManual)
        running_ = false;
    angle_ = Start;
    host_.EnableControls(true);
}

void SeriesRecording::Reset() {
    running_ = false;
    angle_ = Start;
}

void SeriesRecording::EndSeries() {
    running_ = false;
    angle_ = Start;
    host_.EnableControls(true);
}

// The width of 5 pads short values, so 3.5 becomes " 3.50s" and the text keeps its length below
// 100 seconds.
std::string SeriesPauseText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.2fs", seconds);
    return text;
}

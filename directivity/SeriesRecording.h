// directivity/SeriesRecording.h — recording a series of impulse responses, one per angle:
// checking the angles and the folder, turning the table or waiting for the user, the pause,
// one measurement per step, the file of each step and the way on to the next (no wx).
#pragma once

#include <string>

#include "directivity/TurntableControl.h"

inline constexpr int kSeriesManual = 0;
inline constexpr int kSeriesAutomatic = 1;

inline constexpr const char* kSeriesFolderMessage = "Please enter valid destintion folder!";
inline constexpr const char* kSeriesDriverMissingMessage = "Set valid path to turntable driver.exe!";
inline constexpr const char* kSeriesMoveFailedMessage = "Cant execute turntable driver!";
inline constexpr const char* kSeriesStartText = "Start";

// What the series asks of its window and of the machinery. A test supplies one that records.
class SeriesHost {
public:
    virtual ~SeriesHost() = default;
    // Turns the table to `angle`; 0 when it stands there.
    virtual int MoveTurntable(int angle) = 0;
    // Waits `seconds` while the window keeps repainting, then calls SeriesRecording::PauseOver.
    virtual void StartPause(int seconds) = 0;
    // Starts one measurement; its result arrives through SeriesRecording::Measured.
    virtual void StartMeasurement() = 0;
    // Puts the finished response into the document and writes it to `path`; false when the
    // file could not be written (the host has said so).
    virtual bool SaveResponse(const std::string& path) = 0;
    // Queues the next Record behind the events already waiting.
    virtual void QueueNextRecord() = 0;
    virtual void EnableControls(bool enable) = 0;
    virtual void EnableRecord(bool enable) = 0;
    virtual void ShowSavedName(const std::string& name) = 0;
    virtual void ShowNextText(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // "Add FR overlay": the series' overlays start afresh, or the option is switched off.
    virtual void ClearSeriesOverlays() = 0;
    virtual void DropOverlayOption() = 0;
    // The saved step's frequency response as an FRD file beside `pirPath` and/or an overlay, as
    // asked. True when an overlay was added (a step whose gate does not fit has none).
    virtual bool ExportFrequencyResponse(const std::string& pirPath, bool saveFrd, bool addOverlay) = 0;
};

class SeriesRecording {
public:
    explicit SeriesRecording(SeriesHost& host) : host_(host) {}

    // The dialog's fields, read before every command.
    int Start = 0;
    int Step = 15;
    int Stop = 45;
    std::string Folder;
    std::string Base = "untitled_hor";
    int Mode = kSeriesManual;
    int PauseSeconds = 3;
    bool DisableDriver = false;
    bool AddOverlay = false;
    bool SaveFrd = false;
    TurntableDriver Driver;

    int CurrentAngle() const { return angle_; }
    bool Running() const { return running_; }

    // "Record": checks the angles and the folder, then starts (or continues) the series.
    void Record();
    // The pause after a move is over: the measurement starts.
    void PauseOver();
    // A measurement finished: its response is saved under the current angle and the
    // series goes on, or ends after the last angle.
    void Measured();
    // "Break/Stop" (after the measurement was stopped): back to the start angle; a manual
    // series ends, an automatic one continues at start with the next Record.
    void BreakStop();
    // Another generator or stepping mode: the series ends.
    void Reset();

private:
    void EndSeries();

    SeriesHost& host_;
    int angle_ = 0;
    bool running_ = false;
    int overlaysAdded_ = 0; // since the series' overlays were last cleared
};

// The elapsed pause as it is shown: "%5.2fs".
std::string SeriesPauseText(double seconds);

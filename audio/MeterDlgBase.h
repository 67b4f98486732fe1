// audio/MeterDlgBase.h — the dialog every live level meter builds on: starts and stops the
// ring recording, hands each whole block to the level-meter engine, shows the input peaks,
// closes the input on an overrun, stops when the sound server goes away, runs the device
// and calibration dialogs, and keeps the setup controls locked while a measurement runs.
//
// How a meter is built on it:
//   1. Derive the dialog, create its controls (the peak meter through CreatePeakMeter) and
//      name the controls and menu commands that must not change during a measurement
//      (LockWhileRunning).
//   2. Start a measurement with StartMeter(engine configuration): the engine is configured
//      and the rings start; each block goes through the engine, then OnMeterBlock.
//   3. Override OverrunMessage (and ShortReadMessage) with the meter's own texts, OnIdle
//      for what follows a stop, and bind the device commands it offers to OnAudioDevices
//      and OnCalibrate.
#pragma once

#include "audio/LevelMeterEngine.h"
#include "audio/SampleRing.h"

#include <wx/dialog.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CPeakMeter;
class wxBoxSizer;
class wxChoice;
class wxSizer;
class wxMenu;
struct DeviceSettings;
struct GraphCopyRequest;

class CMeterDlgBase : public wxDialog {
public:
    CMeterDlgBase(wxWindow* parent, wxWindowID id, const wxString& title, CLevelMeterEngine* engine);
    ~CMeterDlgBase() override;

    bool Running() const { return running_; }
    const DeviceSettings& Device() const { return *device_; }
    CLevelMeterEngine& Engine() { return *engine_; }
    CSampleRing& LeftRing() { return leftRing_; }
    CSampleRing& RightRing() { return rightRing_; }
    float MaxLeftPeak() const { return maxLeftPeak_; }
    float MaxRightPeak() const { return maxRightPeak_; }
    CPeakMeter* PeakMeter() const { return peakMeter_; }

    // Configures the engine and starts the ring recording of both inputs at its rate (an
    // open input is closed first). False, with the engine's message shown, when it did not
    // start; the meter then stays idle.
    bool StartMeter(const LevelMeterConfig& config);
    // Closes input and output and unlocks the controls.
    void StopMeter();

    // The engine's messages, also called directly by tests.
    void OnBlockReady();
    void OnOverrun();
    // The server of the meter's stream went away: stops as Stop does and says so once.
    void OnServerLost();

    // Stop, run the audio-device or calibration dialog, take the device settings again.
    void OnAudioDevices();
    void OnCalibrate();

protected:
    CPeakMeter* CreatePeakMeter(wxWindow* parent, wxWindowID id, double rangeDb);
    // Controls and menu commands (of the dialog's menu buttons) disabled while running.
    void LockWhileRunning(const std::vector<int>& ids);
    void EnableSetupControls(bool enable);

    // After the engine took a whole block (`shortRead`: the ring gave fewer samples than it
    // said were waiting, the block went through anyway).
    virtual void OnMeterBlock(bool shortRead) = 0;
    // Shown when an overrun closed the input.
    virtual std::string OverrunMessage() const = 0;
    // Called whenever the meter has gone idle (stop, overrun, device dialogs).
    virtual void OnIdle() {}
    // Called before a device dialog runs: what a stop does, and the dialog's own keeping.
    virtual void BeforeDeviceDialog() { StopMeter(); }

    // The meters' Edit menu: Copy (Ctrl+C), B/W background (Ctrl+B), then the meter's own
    // check items (id, text).
    wxMenu* NewEditMenu(int copyId, int bwId, std::initializer_list<std::pair<int, const char*>> checkItems);
    // The Setup menu, Audio devices and Calibrate, bound to OnAudioDevices and OnCalibrate.
    wxMenu* NewDeviceMenu(int audioDevicesId, int calibrateId);
    void BindDeviceCommands(int audioDevicesId, int calibrateId);
    // One action for a button and a menu command (a button id of wxID_NONE: the menu only).
    void BindButtonAndMenu(int buttonId, int menuId, std::function<void()> action);
    // The graph's Top and Range spins; an up arrow on Top raises the graph unless the option
    // turns the direction round.
    void BindTopRangeSpins(int topSpinId, int rangeSpinId, std::function<void(int)> stepTop,
                           std::function<void(int)> stepRange);
    // The band meters' File menu: Open, Save, Export ASCII, Export CSV, File and user info.
    static wxMenu* NewFileMenu(int openId, int saveId, int exportTextId, int exportCsvId, int infoId);
    // Their Overlays menu: Set as overlay (Ctrl+A), Manage overlays (Ctrl+M), Delete all,
    // Delete last, Load as overlay, Average with overlays.
    static wxMenu* NewOverlayMenu(int setId, int manageId, int deleteAllId, int deleteLastId, int loadId,
                                  int averageId);
    // The graph dialogs' keys: Ctrl+P, Ctrl+Alt+P (window image), Ctrl+C, Ctrl+B, Ctrl+A, Ctrl+M.
    void SetGraphDialogKeys(int copyWindowId, int saveWindowId, int copyId, int bwId, int setOverlayId, int manageId);
    // Continuous pink noise on both outputs at `rate` in the device's sample format; true
    // when it plays.
    bool PlayPinkNoise(int rate);
    // Ends the modal run, or hides a meter shown without one.
    void EndMeterDialog();
    // A label with its control at the right, as the meters' setup column lists them.
    static void AddSetupRow(wxSizer* sizer, wxWindow* parent, const char* label, wxWindow* control);
    static wxChoice* NewChoice(wxWindow* parent, wxWindowID id, std::initializer_list<const char*> items);
    // "Peak", the peak meter over 100 dB (CreatePeakMeter), "dBFS".
    wxBoxSizer* NewPeakRow(wxWindowID peakMeterId);
    // The row under a meter's graph: "Top" and "Range" with their spins, bound as
    // BindTopRangeSpins binds them, then a small button for each (id, label) in order. The
    // dialog binds the buttons and adds whatever else its row holds.
    wxBoxSizer* NewGraphControlRow(int topSpinId, int rangeSpinId, std::function<void(int)> stepTop,
                                   std::function<void(int)> stepRange,
                                   std::initializer_list<std::pair<int, const char*>> buttons);
    // Asks for the copy's note and hands it to `copy` (nothing when cancelled).
    void CopyGraphWithNote(const std::function<void(const GraphCopyRequest&)>& copy);
    // Open or Save As dialog; a saved name without an extension gets `extension`. Empty when
    // cancelled.
    std::string AskFile(bool save, const std::string& name, const char* filter, const char* extension);

    const DeviceSettings* device_;

private:
    CLevelMeterEngine* engine_;
    CSampleRing leftRing_;
    CSampleRing rightRing_;
    CPeakMeter* peakMeter_ = nullptr;
    std::vector<int> locked_;
    bool running_ = false;
    float maxLeftPeak_ = 0;
    float maxRightPeak_ = 0;
};

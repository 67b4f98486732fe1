// audio/AudioDevicesDlg.h — the "Audio Devices Setup" dialog: sound driver, devices or
// channel pairs, wave format and the calibration of the measurement chain, with ".cal"
// calibration files. It presents an AudioDevicesModel and forwards to it.
#pragma once

#include "audio/AudioDevicesDlgModel.h"
#include "audio/DeviceListFill.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// The main frame's "&Audio devices" command opens it. It shows at once: the machine is asked
// for its drivers and devices on a worker, the lists read as looking until it answers, and the
// controls that depend on the answer wait for it. OK before the answer stores the values typed
// and keeps the stored driver, server and channels as they are.

class mmdevice : public wxDialog {
public:
    enum {
        IDD = 132,
        kInputDevice = 1022,
        kOutputDevice = 1024,
        kLineInFS = 1026,
        kMicSens = 1027,
        kUseMic = 1029,
        kLeftGain = 1031,
        kLineOutFS = 1033,
        kPowerAmpGain = 1034,
        kRightGain = 1037,
        kLoadSetup = 1192,
        kSaveSetup = 1193,
        kLrDiff = 1304,
        kMicChannel = 1325,
        kControlPanel = 1499,
        kDriver = 1565,
        kWaveFormat = 1568,
        kTransientTime = 1666,
    };

    // Copies the device record of `records`; `source` is the machine whose drivers and
    // devices are listed.
    explicit mmdevice(wxWindow* parent, AudioDeviceSource& source = MachineAudioDevices(),
                      AudioDeviceRecords& records = CoreAudioDeviceRecords());

    // Writes the calibration values shown into a ".cal" file, or shows them from one; a
    // refused file shows its message and leaves the controls as they were.
    bool SaveSetupTo(const std::string& path);
    bool LoadSetupFrom(const std::string& path);

    const AudioDevicesModel& Model() const { return model_; }
    // True while the machine has not yet answered for the lists shown.
    bool Looking() const { return !model_.DeviceListsKnown(); }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnSaveSetup(wxCommandEvent& event);
    void OnLoadSetup(wxCommandEvent& event);
    void OnUseMicrophone(wxCommandEvent& event);
    void OnControlPanel(wxCommandEvent& event);
    void OnSelectDriver(wxCommandEvent& event);

    // Controls into the model. Strict: a text that is no number shows the message, takes
    // the focus and returns false; otherwise such a text keeps the model's value.
    bool ReadControls(bool strict);
    void ShowModel();
    void ShowDeviceLists();
    void TakeDeviceLists(const AudioDevicesModel& answered);
    wxTextCtrl* Field(int controlId) const;

    AudioDeviceRecords& records_;
    AudioDevicesModel model_;
    wxChoice* driver_;
    wxChoice* input_;
    wxChoice* output_;
    wxChoice* waveFormat_;
    wxChoice* transientTime_ = nullptr;  // only where the program has the choice
    wxChoice* micChannel_;
    wxCheckBox* useMic_;
    wxWindow* controlPanel_;
    // Last, so that it is gone before anything its answers would touch.
    DeviceListFill fill_;
};

// Opens the dialog modally; returns wxID_OK when the choice was taken.
int ShowAudioDevicesDialog(wxWindow* parent);

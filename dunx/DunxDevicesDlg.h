// dunx/DunxDevicesDlg.h — Dunx's "Audio Devices Setup": driver, input and output device
// (or channel pair on a sound server) and the sample format; OK writes ImpDeviceSettings.
// "Control Panel" opens the desktop's sound settings, or the sound server's own panel.
// It shows at once: the machine is asked for its drivers and devices on a worker, the lists
// read as looking until it answers, and the controls that depend on the answer wait for it.
// OK before the answer takes the format and keeps the stored driver, server and devices.
#pragma once

#include "audio/AudioDevicesDlgModel.h"
#include "audio/DeviceListFill.h"

#include <wx/dialog.h>

class wxChoice;

namespace dunx {

class CDunxDevicesDlg : public wxDialog {
public:
    enum { IDD = 132, kInputDevice = 1022, kOutputDevice = 1024, kControlPanel = 1499, kDriver = 1565, kWaveFormat = 1568 };
    explicit CDunxDevicesDlg(wxWindow* parent, AudioDeviceSource& source = MachineAudioDevices());
    const AudioDevicesModel& Model() const { return model_; }
    // True while the machine has not yet answered for the lists shown.
    bool Looking() const { return !model_.DeviceListsKnown(); }
    // The controls' choices into the model, then into the settings and the engine.
    void TakeChoice();
    void OnControlPanel(wxCommandEvent& event);

private:
    void ShowLists();
    void TakeDeviceLists(const AudioDevicesModel& answered);
    void OnDriver(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    AudioDevicesModel model_;
    wxChoice* driver_;
    wxChoice* input_;
    wxChoice* output_;
    wxChoice* format_;
    wxWindow* controlPanel_;
    // Last, so that it is gone before anything its answers would touch.
    DeviceListFill fill_;
};

int ShowDunxDevicesDialog(wxWindow* parent);

}  // namespace dunx

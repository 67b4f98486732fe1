// dunx/DunxDevicesDlg.h — Dunx's "Audio Devices Setup": driver, input and output device
// (or channel pair on a sound server) and the sample format; OK writes ImpDeviceSettings.
// "Control Panel" opens the desktop's sound settings, or the sound server's own panel.
#pragma once

#include "audio/AudioDevicesDlgModel.h"

#include <wx/dialog.h>

class wxChoice;

namespace dunx {

class CDunxDevicesDlg : public wxDialog {
public:
    enum { IDD = 132, kInputDevice = 1022, kOutputDevice = 1024, kControlPanel = 1499, kDriver = 1565, kWaveFormat = 1568 };
    explicit CDunxDevicesDlg(wxWindow* parent, AudioDeviceSource& source = MachineAudioDevices());
    const AudioDevicesModel& Model() const { return model_; }
    // The controls' choices into the model, then into the settings and the engine.
    void TakeChoice();
    void OnControlPanel(wxCommandEvent& event);

private:
    void ShowLists();
    void OnDriver(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    AudioDeviceSource& source_;
    AudioDevicesModel model_;
    wxChoice* driver_;
    wxChoice* input_;
    wxChoice* output_;
    wxChoice* format_;
};

int ShowDunxDevicesDialog(wxWindow* parent);

}  // namespace dunx

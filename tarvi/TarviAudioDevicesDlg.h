// tarvi/TarviAudioDevicesDlg.h — Tarvi's "&Audio devices" command: the shared audio
// devices dialog (130) over Tarvi's DeviceSettings; OK selects the back-end of Tarvi's engine.
#pragma once

#include "audio/AudioDevicesDlgModel.h"

class wxWindow;

namespace tarvi {

inline constexpr int ID_AUDIO_DEVICES = 32774;

AudioDeviceRecords& TarviAudioDeviceRecords();

// Modal; returns wxID_OK when the choice was stored.
int ShowTarviAudioDevicesDialog(wxWindow* parent, AudioDeviceSource& source = MachineAudioDevices());

}  // namespace tarvi

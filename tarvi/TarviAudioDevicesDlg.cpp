// tarvi/TarviAudioDevicesDlg.cpp — Tarvi's device record for the shared dialog.
#include "tarvi/TarviAudioDevicesDlg.h"

#include "audio/AudioDevicesDlg.h"
#include "steppedsine/TarviDeviceRecords.h"
#include "steppedsine/TarviSettings.h"

namespace tarvi {

namespace {

class Records : public AudioDeviceRecords {
public:
    int DialogId() const override { return 130; }
    bool HasTransientTime() const override { return false; }
    ::DeviceSettings Devices() const override { return ToSharedDeviceSettings(*GetDeviceSettings()); }
    // The shared model's OK also hands the driver and devices to the stream layer that
    // Tarvi's engine plays and records through.
    void Store(const AudioDevicesModel& model) override {
        ::DeviceSettings shared = Devices();
        model.Apply(&shared, nullptr);
        TakeSharedDeviceSettings(shared, *GetDeviceSettings());
    }
};

}  // namespace

AudioDeviceRecords& TarviAudioDeviceRecords() {
    static Records records;
    return records;
}

int ShowTarviAudioDevicesDialog(wxWindow* parent, AudioDeviceSource& source) {
    mmdevice dialog(parent, source, TarviAudioDeviceRecords());
    return dialog.ShowModal();
}

}  // namespace tarvi

// impedance/DunxDeviceChoice.cpp — between ImpDeviceSettings and the shared device model.
#include "impedance/DunxDeviceChoice.h"

#include "audio/AudioDevicesDlgModel.h"
#include "impedance/DunxSettings.h"

namespace dunx {

// Translates between Dunx's device record and the DeviceSettings record that the audio-devices
// model works on. Applying a choice goes both ways: the present record is converted, the model
// changes the converted copy, and the result is copied back field by field.
DeviceSettings ToSharedDeviceSettings(const ImpDeviceSettings& d) {
    DeviceSettings shared;
    shared.DeviceDriverType = d.DeviceDriverType;
    shared.InpDeviceNum = d.WDMInpDeviceNum;
    shared.OutDeviceNum = d.WDMOutDeviceNum;
    shared.AsioDeviceNum = d.AsioDeviceNum;
    shared.AsioDeviceName = d.AsioDeviceName;
    shared.AsioNumInpCh = d.AsioNumInpCh;
    shared.AsioNumOutCh = d.AsioNumOutCh;
    shared.AsioInpOffset = d.AsioInpOffset;
    shared.AsioOutOffset = d.AsioOutOffset;
    // Codes 2 to 5 pass unchanged; any other, such as 0 or 7, becomes 2.
    shared.PcmFormat = d.WDMSampleFormat >= 2 && d.WDMSampleFormat <= 5 ? d.WDMSampleFormat : 2;
    return shared;
}

void ApplyDeviceChoice(const AudioDevicesModel& model, ImpDeviceSettings& d) {
    DeviceSettings shared = ToSharedDeviceSettings(d);
    model.Apply(&shared, nullptr);  // also selects the driver and devices in the engine
    // The two channel counts are not among the fields copied back, so `d` keeps its own.
    d.DeviceDriverType = shared.DeviceDriverType;
    d.WDMInpDeviceNum = shared.InpDeviceNum;
    d.WDMOutDeviceNum = shared.OutDeviceNum;
    d.AsioDeviceNum = shared.AsioDeviceNum;
    d.AsioDeviceName = shared.AsioDeviceName;
    d.AsioInpOffset = shared.AsioInpOffset;
    d.AsioOutOffset = shared.AsioOutOffset;
    d.WDMSampleFormat = shared.PcmFormat;
    // The generator settings hold their own format code, kept equal to the device's here.
    GetImpGeneratorSettings()->sampleFormat = d.WDMSampleFormat;
}

}  // namespace dunx

// steppedsine/TarviCalibrationRecords.cpp — Tarvi's records in and out of the calibration model.
#include "steppedsine/TarviCalibrationRecords.h"

#include "steppedsine/TarviDeviceRecords.h"
#include "steppedsine/TarviSettings.h"

namespace tarvi {

::DeviceSettings SharedCalibrationDevices() { return ToSharedDeviceSettings(*GetDeviceSettings()); }

::CalibrationSettings SharedCalibrationSettings() {
    ::CalibrationSettings shared;
    // Only the sample rate is carried over; every other field keeps the default of the shared
    // record.
    shared.SampleRate = GetCalibrationSettings()->sampleRate;
    return shared;
}

// Both shared records are filled from the current settings before the model writes into them, so a
// field the model leaves alone returns with its old value.
void StoreCalibration(const CalibrationModel& model) {
    ::DeviceSettings devices = SharedCalibrationDevices();
    ::CalibrationSettings calibration = SharedCalibrationSettings();
    model.Store(&devices, &calibration);
    TakeSharedDeviceSettings(devices, *GetDeviceSettings());
    GetCalibrationSettings()->sampleRate = calibration.SampleRate;
}

}  // namespace tarvi

// steppedsine/TarviCalibrationRecords.h — Tarvi's records as the calibration model sees
// them, and what its OK stores: "LineInFSmV", "LineOutFSmV", "LRdiffdB", "MicSens" and the
// working sample rate. Tarvi keeps no calibrator level: the model starts from its default.
#pragma once

#include "audio/CalibrationDlgModel.h"

namespace tarvi {

// One capture of the calibration: Tarvi's buffers are this long.
inline constexpr int kTarviCalibrationLength = 262144;

::DeviceSettings SharedCalibrationDevices();
::CalibrationSettings SharedCalibrationSettings();
void StoreCalibration(const CalibrationModel& model);

}  // namespace tarvi

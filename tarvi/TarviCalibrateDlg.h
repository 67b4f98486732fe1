// tarvi/TarviCalibrateDlg.h — Tarvi's "&Calibrate devices" command: the shared
// calibration dialog over Tarvi's device and calibration records, playing and recording
// through Tarvi's engine.
#pragma once

#include "audio/CalibrationDlg.h"

namespace tarvi {

inline constexpr int ID_CALIBRATE_DEVICES = 32778;

CalibrationHost& TarviCalibrationHost();

// Modal; true after OK (Tarvi's records then hold the new values).
bool OpenTarviCalibrateDlg(wxWindow* parent);

}  // namespace tarvi

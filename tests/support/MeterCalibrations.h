// tests/support/MeterCalibrations.h — calibrations as the Audio devices dialog stores them, up
// to the limits its fields take, and the level offset a meter gives a channel under one: for
// the round trips of the meters' files at the extremes of what they measure.
#pragma once

#include "audio/AudioDevicesDlgModel.h"
#include "audio/LevelMeterEngine.h"
#include "core/SettingsRecords.h"

#include <gtest/gtest.h>

#include <cmath>

struct MeterCalibration {
    float fullScaleMv = 1000;
    float gain = 1;
    float micSensMvPerPa = 5;
    float channelDifferenceDb = 0;  // the right channel's full scale lies this far below the left's
    int channel = 0;
};

inline float AudioDevicesDialogLimit(float CalibrationRecord::*value, bool highest) {
    for (const AudioDevicesField& field : AudioDevicesFields())
        if (field.value == value)
            return highest ? field.max : field.min;
    ADD_FAILURE() << "no such field in the Audio devices dialog";
    return 1;
}

// The right channel at the dialog's limits, in the direction that raises the offset or
// lowers it.
inline MeterCalibration ExtremeMeterCalibration(bool largestOffset) {
    MeterCalibration c;
    c.fullScaleMv = AudioDevicesDialogLimit(&CalibrationRecord::LineInFSmV, largestOffset);
    c.gain = AudioDevicesDialogLimit(&CalibrationRecord::ExtLeftGain, !largestOffset);
    c.micSensMvPerPa = AudioDevicesDialogLimit(&CalibrationRecord::MicSens, !largestOffset);
    c.channelDifferenceDb = AudioDevicesDialogLimit(&CalibrationRecord::LRdiffdB, !largestOffset);
    c.channel = 1;
    return c;
}

inline DeviceSettings DeviceOf(const MeterCalibration& c) {
    DeviceSettings device;
    device.LineInFSmV = c.fullScaleMv;
    device.RightLineInFSmV = c.fullScaleMv / std::pow(10.0f, c.channelDifferenceDb / 20);
    device.ExtLeftGain = device.ExtRightGain = c.gain;
    device.MicSens = c.micSensMvPerPa;
    device.MicChannel = c.channel;
    return device;
}

// The offset of `channel` (the calibration's own when -1).
inline float MeterOffsetOf(const MeterCalibration& c, MeterLevelUnit unit = MeterLevelUnit::Spl, int channel = -1) {
    return MeterCalibrationOffset(DeviceOf(c), channel < 0 ? c.channel : channel, unit);
}

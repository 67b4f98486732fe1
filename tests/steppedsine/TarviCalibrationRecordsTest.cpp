// The calibration dialog's arithmetic over Tarvi's records: the model starts from Tarvi's
// device record and working rate, estimates the full scales and the microphone from captured
// sines, and OK stores exactly "LineInFSmV", "LineOutFSmV", "LRdiffdB", "MicSens" and the
// rate into Tarvi's records, leaving the rest of them and the application core's alone.
#include "core/SettingsRecords.h"
#include "steppedsine/TarviCalibrationRecords.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarvi;

namespace {

std::vector<float> Sine(float amplitude) {
    std::vector<float> x(kTarviCalibrationLength);
    for (int i = 0; i < kTarviCalibrationLength; ++i)
        x[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * 400.0 * i / 48000.0));
    return x;
}

}  // namespace

TEST(TarviCalibrationRecords, EstimatesFromTarvisRecordsAndStoresOnlyTheCalibratedValues) {
    InitAllTarviSettings();
    tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    d.LineInFSmV = 1000;
    d.LRdiffdB = 0;
    d.LineOutFSmV = 800;
    d.MicSens = 5;
    d.ExtLeftGain = 3;  // the model's preamplifier gain starts from it
    d.PcmFormat = 4;
    d.DeviceDriverType = 1;
    tarvi::GetCalibrationSettings()->sampleRate = 44100;
    const ::DeviceSettings kelvoBefore = *::GetDeviceSettings();

    CalibrationModel model(SharedCalibrationDevices(), SharedCalibrationSettings());
    EXPECT_EQ(model.WorkingRate(), 44100);
    EXPECT_FLOAT_EQ(model.CurrentLeft, 1000.0f);
    EXPECT_FLOAT_EQ(model.CurrentOutput, 800.0f);
    EXPECT_FLOAT_EQ(model.MicGain, 3.0f);
    EXPECT_FLOAT_EQ(model.CalibratorLevel, 94.0f);  // Tarvi keeps none: the default

    // A known 500 mV rms sine reads as 0.25 peak on the right input and 0.5 on the left.
    model.KnownInputMv = 500;
    model.InputUnits = 0;
    model.Mode = CalibrationModel::kInputEstimate;
    model.InputChannel = 1;
    ASSERT_TRUE(model.HandleCapture(Sine(0.25f).data(), kTarviCalibrationLength));
    model.InputChannel = 0;
    ASSERT_TRUE(model.HandleCapture(Sine(0.5f).data(), kTarviCalibrationLength));
    // Full scale = known / rms; the capture's sum of squares is a float one, so 1e-3 relative.
    const double right = 500 / (0.25 / std::sqrt(2.0)), left = 500 / (0.5 / std::sqrt(2.0));
    EXPECT_NEAR(model.EstimatedRight, right, right * 1e-3);
    EXPECT_NEAR(model.EstimatedLeft, left, left * 1e-3);
    model.AcceptInput();

    // The voltmeter reads 700 mV rms while the sine plays at -6 dB.
    model.VoltmeterMv = 700;
    model.ReadingUnits = 0;
    model.LevelIndex = 1;
    model.EstimateOutput();
    model.AcceptOutput();

    // A 94 dB calibrator gives 0.1 peak on the left input behind the gain of 3.
    model.Mode = CalibrationModel::kMicEstimate;
    model.MicChannel = 0;
    ASSERT_TRUE(model.HandleCapture(Sine(0.1f).data(), kTarviCalibrationLength));
    model.AcceptMicSensitivity();
    model.RateIndex = 1;

    StoreCalibration(model);
    const double pascal = std::pow(10.0, 94.0 / 20.0) * 2e-5;
    EXPECT_NEAR(d.LineInFSmV, left, left * 1e-3);
    EXPECT_NEAR(d.LRdiffdB, 20 * std::log10(left / right), 0.01);  // -6.02 dB
    EXPECT_NEAR(d.LineOutFSmV, std::sqrt(2.0) * 700 / 0.5, 1e-3);
    const double mic = 0.1 / std::sqrt(2.0) * left / 3 / pascal;
    EXPECT_NEAR(d.MicSens, mic, mic * 2e-3);
    EXPECT_EQ(tarvi::GetCalibrationSettings()->sampleRate, 48000);
    // Nothing else of Tarvi's record moves, and the application core's record stays as it was.
    EXPECT_EQ(d.PcmFormat, 4);
    EXPECT_EQ(d.DeviceDriverType, 1);
    EXPECT_FLOAT_EQ(d.ExtLeftGain, 3.0f);
    EXPECT_EQ(::GetDeviceSettings()->LineInFSmV, kelvoBefore.LineInFSmV);
    EXPECT_EQ(::GetDeviceSettings()->MicSens, kelvoBefore.MicSens);
}

// The calibration dialog's arithmetic against tones of known level, its refusals of a
// clipped or too quiet capture, and what OK stores.
#include "audio/AudioDevicesDlgModel.h"
#include "audio/CalibrationDlgModel.h"
#include "audio/CalibrationFile.h"
#include "core/PirFile.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// A 400 Hz sine of the given RMS, at 48000 Hz, over the whole capture length.
std::vector<float> Tone(double rms)
{
    std::vector<float> x(kCalibrationCaptureLength);
    const double peak = rms * std::sqrt(2.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(peak * std::sin(2 * M_PI * 400.0 * static_cast<double>(i) / 48000.0));
    return x;
}

CalibrationModel Model()
{
    DeviceSettings devices;
    devices.LineOutFSmV = 1500;
    devices.LineInFSmV = 2000;
    devices.LRdiffdB = 0;
    devices.MicSens = 12;
    devices.ExtLeftGain = 1;
    CalibrationSettings calibration;
    return CalibrationModel(devices, calibration);
}

}  // namespace

TEST(CalibrationDlg, OutputEstimateFromTheVoltmeterReading)
{
    struct Case {
        double reading;
        bool peak;
        int level;
        double expected;
    };
    for (Case c : {Case{1000, false, 1, 2828.427}, Case{1000, true, 1, 2000},
                   Case{707.107, false, 0, 1414.214}, Case{100, true, 4, 1000},
                   Case{250, true, 3, 1000}, Case{100, true, 2, 281.838}}) {
        EXPECT_NEAR(EstimateFullScaleOutput(c.reading, c.peak, c.level), c.expected, 1e-3)
            << c.reading << " level " << c.level;
    }
    CalibrationModel model = Model();
    model.LevelIndex = 1;
    model.VoltmeterMv = 1000;
    model.EstimateOutput();
    EXPECT_NEAR(model.EstimatedOutput, 2828.43f, 0.01f);
    EXPECT_EQ(model.CurrentOutput, 1500.0f);
    model.AcceptOutput();
    EXPECT_NEAR(model.CurrentOutput, 2828.43f, 0.01f);
    EXPECT_EQ(model.KnownInputMv, 1000.0f);  // ready for a loop-back input estimate
}

TEST(CalibrationDlg, LoopBackToneOfKnownLevelGivesTheInputFullScale)
{
    RecordingMessages messages;
    CalibrationModel model = Model();
    model.Mode = CalibrationModel::kInputEstimate;
    model.KnownInputMv = 1000;  // mV rms
    model.InputUnits = 0;
    const auto left = Tone(0.5);
    ASSERT_TRUE(model.HandleCapture(left.data(), static_cast<int>(left.size())));
    EXPECT_NEAR(model.EstimatedLeft, 2000.0f, 0.1f);

    // The right channel reads the same tone 6.0206 dB lower: its full scale is twice as large.
    model.InputChannel = 1;
    const auto right = Tone(0.25);
    ASSERT_TRUE(model.HandleCapture(right.data(), static_cast<int>(right.size())));
    EXPECT_NEAR(model.EstimatedRight, 4000.0f, 0.2f);
    EXPECT_NEAR(model.EstimatedDiff, -6.0206f, 1e-3f);
    EXPECT_TRUE(messages.shown.empty());

    model.AcceptInput();
    DeviceSettings devices;
    CalibrationSettings calibration;
    model.RateIndex = 0;
    model.CalibratorLevel = 114;
    model.Store(&devices, &calibration);
    EXPECT_NEAR(devices.LineInFSmV, 2000.0f, 0.1f);
    EXPECT_NEAR(devices.LRdiffdB, -6.0206f, 1e-3f);
    EXPECT_NEAR(devices.RightLineInFSmV, 4000.0f, 0.2f);
    EXPECT_EQ(devices.LineOutFSmV, 1500.0f);
    EXPECT_EQ(calibration.SampleRate, 44100);
    EXPECT_EQ(calibration.ReferenceLevel, 114.0f);

    // A known voltage given as a peak value: 1000 mV peak at RMS 0.5 is 1414 mV full scale.
    model.InputChannel = 0;
    model.InputUnits = 1;
    ASSERT_TRUE(model.HandleCapture(left.data(), static_cast<int>(left.size())));
    EXPECT_NEAR(model.EstimatedLeft, 1414.21f, 0.1f);
}

TEST(CalibrationDlg, CalibratorToneGivesTheMicrophoneSensitivity)
{
    RecordingMessages messages;
    CalibrationModel model = Model();
    model.Mode = CalibrationModel::kMicEstimate;
    model.CalibratorLevel = 94;  // 1.0024 Pa
    const auto x = Tone(0.1);
    ASSERT_TRUE(model.HandleCapture(x.data(), static_cast<int>(x.size())));
    EXPECT_NEAR(model.EstimatedMic, 199.53f, 0.1f);  // the single-precision sum costs 0.03 %

    // Through a preamplifier of gain 10 on the right channel of full scale 4000 mV.
    model.MicChannel = 1;
    model.MicGain = 10;
    model.CurrentRight = 4000;
    ASSERT_TRUE(model.HandleCapture(x.data(), static_cast<int>(x.size())));
    EXPECT_NEAR(model.EstimatedMic, 39.905f, 0.02f);
    model.AcceptMicSensitivity();
    DeviceSettings devices;
    CalibrationSettings calibration;
    model.Store(&devices, &calibration);
    EXPECT_NEAR(devices.MicSens, 39.905f, 0.02f);
    EXPECT_EQ(calibration.SampleRate, 48000);
}

// A sensitivity the calibration estimates is stored as the microphone setting and then
// written into every record measured with the microphone; at the extremes of the dialogs'
// entries it is either kept by the .cal file and by a record read back, or not estimated.
TEST(CalibrationDlg, MicEstimatesAtTheExtremesAreKeptByTheFilesOrRefused)
{
    const std::vector<std::string> outOfRange = {
        "Estimated microphone sensitivity is out of range (0.0001 to 10000 mV/Pa)!\n"
        "Please check the input full scale, the gain and the calibrator level."};
    struct Case { const char* name; float fullScaleMv, gain, levelDb; double rms; bool accepted; };
    const Case cases[] = {
        {"full scale 100,000 mV: 49.9 V/Pa", 100000, 1, 94, 0.5, false},
        {"gain 0.01: 49.9 V/Pa", 2000, 0.01f, 94, 0.25, false},
        {"gain 100,000 at 140 dB: 5e-10 mV/Pa", 1, 100000, 140, 0.01, false},
        {"calibrator at -400 dB", 2000, 1, -400, 0.1, false},
        {"calibrator at -1000 dB: no pressure at all", 2000, 1, -1000, 0.1, false},
        {"largest kept, 9976 mV/Pa", 20000, 1, 94, 0.5, true},
        {"smallest kept, 0.0002 mV/Pa", 1, 1, 134, 0.02, true},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        CalibrationModel model = Model();
        model.Mode = CalibrationModel::kMicEstimate;
        model.CurrentLeft = c.fullScaleMv;
        model.MicGain = c.gain;
        model.CalibratorLevel = c.levelDb;
        const auto x = Tone(c.rms);
        const bool estimated = model.HandleCapture(x.data(), static_cast<int>(x.size()));
        EXPECT_EQ(estimated, c.accepted) << c.name;
        EXPECT_EQ(messages.shown, estimated ? std::vector<std::string>{} : outOfRange) << c.name;
        if (!estimated) {
            EXPECT_EQ(model.EstimatedMic, 12.0f) << c.name;  // the previous estimate stays
            continue;
        }
        model.AcceptMicSensitivity();
        DeviceSettings devices;
        CalibrationSettings calibration;
        model.Store(&devices, &calibration);

        CalibrationRecord saved, loaded;
        saved.MicSens = devices.MicSens;
        std::stringstream cal;
        ASSERT_TRUE(WriteCalibrationRecord(cal, saved)) << c.name;
        ASSERT_EQ(ReadCalibrationRecord(cal, &loaded), CalibrationFileResult::Ok) << c.name;
        EXPECT_EQ(loaded.MicSens, devices.MicSens) << c.name;

        const PirHeader header = NewDocumentHeader(48000, true, loaded.MicSens);
        const std::vector<float> samples(static_cast<std::size_t>(header.NumSamples), 0.25f);
        std::stringstream pir;
        ASSERT_TRUE(WritePirFile(pir, header, samples.data(), "")) << c.name;
        PirFileContents record;
        EXPECT_TRUE(ReadPirDocument(pir, record)) << c.name;
        EXPECT_EQ(record.Header.Sensitivity, header.Sensitivity) << c.name;
    }
}

TEST(CalibrationDlg, ClippedCaptureLeavesTheEstimatesAlone)
{
    RecordingMessages messages;
    CalibrationModel model = Model();
    model.Mode = CalibrationModel::kInputEstimate;
    auto x = Tone(0.1);
    x[1000] = -0.995f;
    EXPECT_FALSE(model.HandleCapture(x.data(), static_cast<int>(x.size())));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kCalibrationClipping);
    EXPECT_EQ(model.EstimatedLeft, 2000.0f);
    EXPECT_EQ(model.EstimatedDiff, 0.0f);
}

TEST(CalibrationDlg, QuietCaptureAsksAndGoesOnOnlyWhenTold)
{
    const auto quiet = Tone(0.0005);  // -66 dBFS
    for (bool answer : {false, true}) {
        RecordingMessages messages;
        messages.answer = answer;
        CalibrationModel model = Model();
        model.Mode = CalibrationModel::kInputEstimate;
        model.KnownInputMv = 2;  // 2 mV rms read at -66 dBFS: a full scale of 4 V
        EXPECT_EQ(model.HandleCapture(quiet.data(), static_cast<int>(quiet.size())), answer);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0], kCalibrationLowLevel);
        EXPECT_NEAR(model.EstimatedLeft, answer ? 4000.0f : 2000.0f, 2.0f);
    }
    // Digital silence gives no estimate even when the user goes on.
    RecordingMessages messages;
    messages.answer = true;
    CalibrationModel model = Model();
    model.Mode = CalibrationModel::kInputEstimate;
    std::vector<float> silence(1024, 0.0f);
    EXPECT_FALSE(model.HandleCapture(silence.data(), 1024));
    EXPECT_EQ(model.EstimatedLeft, 2000.0f);
}

// An input estimate is taken only when what OK then stores (the left full scale, the channel
// difference and the right full scale they give) lies within the audio devices dialog's
// ranges, each full scale within 1 to 100,000 mV; otherwise it says so and
// the previous estimates stay. A quiet capture that the user goes on with gives such an
// estimate for any usual known voltage. The previous full scales are 2000 mV on both channels.
TEST(CalibrationDlg, InputEstimatesOutsideTheDevicesDialogsRangesAreRefused)
{
    const std::vector<std::string> outOfRange = {
        "Estimated input full scale is out of range (1 to 100000 mV, L/R difference -50 to 50 dB)!\n"
        "Please check the known input voltage and the input level."};
    struct Case { const char* name; int channel; float knownMvRms; double rms; bool accepted; };
    const Case cases[] = {
        {"quiet left at -61 dBFS: 555,556 mV", 0, 500, 0.0009, false},
        {"quiet left at -120 dBFS: 5e8 mV", 0, 500, 1e-6, false},
        {"quiet left at -200 dBFS: 5e12 mV", 0, 500, 1e-10, false},
        {"quiet right at -100 dBFS: -88 dB difference", 1, 500, 1e-5, false},
        {"left just above the top, 101,000 mV", 0, 1010, 0.01, false},
        {"left 2 mV, -60 dB from the right", 0, 1, 0.5, false},
        {"right 2 mV, +60 dB from the left", 1, 1, 0.5, false},
        {"left just below the top, 99,000 mV", 0, 990, 0.01, true},
        {"quiet left of a small known voltage, 4000 mV", 0, 2, 0.0005, true},
        {"quiet right at -61 dBFS: 555,556 mV, -48.9 dB", 1, 500, 0.0009, false},
        {"quiet right at -43 dBFS: 101,914 mV, -34.1 dB", 1, 721.5f, 0.0070795, false},
        {"right just above the top, 100,100 mV", 1, 1001, 0.01, false},
        {"right just below the top, 99,000 mV, -33.9 dB", 1, 990, 0.01, true},
        {"right 10 mV, +46 dB from the left", 1, 5, 0.5, true},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        messages.answer = true;  // "Continue calibration anyway"
        CalibrationModel model = Model();
        model.Mode = CalibrationModel::kInputEstimate;
        model.InputChannel = c.channel;
        model.KnownInputMv = c.knownMvRms;
        const auto x = Tone(c.rms);
        const bool estimated = model.HandleCapture(x.data(), static_cast<int>(x.size()));
        EXPECT_EQ(estimated, c.accepted) << c.name;
        EXPECT_EQ(messages.shown, estimated ? std::vector<std::string>{} : outOfRange) << c.name;
        if (!estimated) {
            EXPECT_EQ(model.EstimatedLeft, 2000.0f) << c.name;
            EXPECT_EQ(model.EstimatedRight, 2000.0f) << c.name;
            EXPECT_EQ(model.EstimatedDiff, 0.0f) << c.name;
        } else {
            const double expectedMv = c.knownMvRms / c.rms;
            EXPECT_NEAR(c.channel == 1 ? model.EstimatedRight : model.EstimatedLeft, expectedMv, 1e-3 * expectedMv)
                << c.name;
        }

        // Whatever OK then stores, the audio devices dialog confirms again.
        model.AcceptInput();
        DeviceSettings devices;
        CalibrationSettings calibration;
        model.Store(&devices, &calibration);
        std::string refusal;
        EXPECT_EQ(AudioDevicesModel(devices).CheckRanges(&refusal), 0) << c.name << ": " << refusal;
        EXPECT_TRUE(CalibrationRangeOf(&CalibrationRecord::LineInFSmV).Holds(devices.RightLineInFSmV))
            << c.name << ": right full scale " << devices.RightLineInFSmV;
        // And the calibration dialog opened again shows the right full scale that was stored.
        EXPECT_EQ(CalibrationModel(devices, calibration).CurrentRight, devices.RightLineInFSmV) << c.name;
    }
}

// At the edge of the range, a pair that the devices dialog accepts is shown by the calibration
// dialog within the range, as the very right full scale the devices dialog stored: every place
// derives it alike (it was 100000.008 mV in one and 100000 in another).
TEST(CalibrationDlg, APairAcceptedAtTheRangesEdgeShowsTheRightFullScaleThatWasStored)
{
    int accepted = 0;
    for (const float left : {50000.0f, 99999.0f, 100000.0f, 1.0f, 2.0f}) {
        // Differences around the one that puts the right full scale on an edge of its range.
        const double edge = 20.0 * std::log10(left / (left >= 50000 ? 100000.0 : 1.0));
        float diff = static_cast<float>(edge);
        for (int i = 0; i < 16; ++i) diff = std::nextafter(diff, -100.0f);
        for (int step = 0; step < 32; ++step, diff = std::nextafter(diff, 100.0f)) {
            DeviceSettings devices;
            AudioDevicesModel dialog(devices);
            dialog.Value(&CalibrationRecord::LineInFSmV) = left;
            dialog.Value(&CalibrationRecord::LRdiffdB) = diff;
            if (dialog.CheckRanges(nullptr) != 0) continue;
            ++accepted;
            dialog.Apply(&devices, nullptr);
            const CalibrationModel shown(devices, CalibrationSettings{});
            EXPECT_EQ(shown.CurrentRight, devices.RightLineInFSmV) << left << " mV, " << diff << " dB";
            EXPECT_TRUE(CalibrationRangeOf(&CalibrationRecord::LineInFSmV).Holds(shown.CurrentRight))
                << left << " mV, " << diff << " dB: " << shown.CurrentRight;
        }
    }
    EXPECT_GT(accepted, 0);
}

TEST(CalibrationDlg, MembersStartFromTheSettings)
{
    DeviceSettings devices;
    devices.LineOutFSmV = 1234;
    devices.LineInFSmV = 3000;
    devices.LRdiffdB = 6.0206f;
    devices.MicSens = 50;
    devices.ExtLeftGain = 20;
    CalibrationSettings calibration;
    calibration.SampleRate = 44100;
    calibration.ReferenceLevel = 114;
    CalibrationModel model(devices, calibration);
    EXPECT_EQ(model.RateIndex, 0);
    EXPECT_EQ(model.WorkingRate(), 44100);
    EXPECT_EQ(model.CalibratorLevel, 114.0f);
    EXPECT_EQ(model.MicGain, 20.0f);
    EXPECT_EQ(model.CurrentOutput, 1234.0f);
    EXPECT_NEAR(model.CurrentRight, 1500.0f, 0.01f);
    EXPECT_EQ(model.KnownInputMv, 500.0f);
    EXPECT_EQ(model.VoltmeterMv, 1000.0f);
    calibration.SampleRate = 96000;
    EXPECT_EQ(CalibrationModel(devices, calibration).WorkingRate(), 48000);
    EXPECT_NEAR(CalibrationLevelFactor(2), 0.354813, 1e-6);
}

// Every sensitivity the settings take (0.0001 to 10000 mV/Pa) shows with three significant
// digits at least; small ones must not read as zero.
TEST(CalibrationDlg, MicSensitivityShowsItsSignificantDigits)
{
    struct Case { double mvPerPa; const char* shown; };
    for (Case c : {Case{0.000998, "0.000998"}, Case{0.0001f, "0.000100"}, Case{0.00012345, "0.000123"},
                   Case{0.0123, "0.0123"}, Case{0.5, "0.500"}, Case{0.9996, "1.000"}, Case{1, "1.00"},
                   Case{12.5, "12.50"}, Case{10000, "10000.00"}, Case{0, "0.00"}})
        EXPECT_EQ(MicSensitivityText(c.mvPerPa), c.shown) << c.mvPerPa;
}

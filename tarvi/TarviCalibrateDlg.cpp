// tarvi/TarviCalibrateDlg.cpp — Tarvi's records and engine for the calibration dialog.
#include "tarvi/TarviCalibrateDlg.h"

#include "steppedsine/TarviCalibrationRecords.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSignal.h"

namespace tarvi {

namespace {

// Adapts the shared calibration dialog to Tarvi's settings, buffers and sound engine. Through this
// host the dialog reads the devices, generates and loops a tone, captures it, reads the peaks and
// stores the result. The host has no data members: samples stay in Tarvi's buffers and settings in
// its records, so a single instance can serve each opening.
class Host : public CalibrationHost {
public:
    ::DeviceSettings Devices() const override { return SharedCalibrationDevices(); }
    ::CalibrationSettings Calibration() const override { return SharedCalibrationSettings(); }
    void Store(const CalibrationModel& model) override { StoreCalibration(model); }
    // Tarvi's buffers hold 262144 samples: the capture and the tone stay inside them (the
    // core's exact 400 Hz tone would take 491520).
    int CaptureLength() const override { return kTarviCalibrationLength; }
    int GenerateSine(float frequency, float amplitude, int sampleRate) override {
        int length = 0;
        // The qualified name is needed, since the bare name would find this method instead. The
        // tone goes into the same buffer that ExcitationBuffer returns, with the buffer length
        // passed as the limit.
        tarvi::GenerateSine(frequency, amplitude, &length, GetExcitationBuffer(), sampleRate, kTarviBufferLength);
        return length;
    }
    float* ExcitationBuffer() override { return GetExcitationBuffer(); }
    const float* CaptureBuffer(int channel) override {
        // Channel 1 is the right one; any other number gives the left buffer.
        return channel == 1 ? GetRightCaptureBuffer() : GetLeftCaptureBuffer();
    }
    // The scratch space is Tarvi's left record buffer, so its earlier contents should not be
    // relied on after a calibration.
    float* WorkBuffer() override { return GetLeftRecordBuffer(); }
    bool PlayLoop(const float* samples, int length, int sampleRate) override {
        return SoundPlayLoop(2, GetDeviceSettings()->PcmFormat, samples, length, sampleRate) != 0;
    }
    bool StartCapture(int length, int sampleRate, wxWindow* window) override {
        return SoundStartCapture(length, 2, sampleRate, 2, window, 0.0, 0) != 0;
    }
    void CloseInput() override { SoundCloseInputIfOpen(); }
    void CloseOutput() override { SoundCloseOutputIfOpen(); }
    float LeftPeak() override { return SoundGetLeftPeak(); }
    float RightPeak() override { return SoundGetRightPeak(); }
    int BlockReadyMessage() const override { return tarvi::WM_SOUND_BLOCK_READY; }
    int PeaksMessage() const override { return tarvi::WM_SOUND_PEAKS; }
};

}  // namespace

CalibrationHost& TarviCalibrationHost() {
    // Built at the first call and kept until the program ends, so the returned reference outlives
    // each dialog.
    static Host host;
    return host;
}

bool OpenTarviCalibrateDlg(wxWindow* parent) {
    CCalibrateDlg dialog(parent, TarviCalibrationHost());
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace tarvi

// steppedsine/DisplacementRun.cpp — one burst per voltage through Tarvi's engine, analysed into
// the displacement record.
#include "steppedsine/DisplacementRun.h"

#include "platform/UserMessages.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSignal.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace tarvi {

bool DisplacementRun::Start(const DisplacementSettings& settings, const DeviceSettings& device,
                            DisplacementData& record, wxWindow* target) {
    SoundCloseInputIfOpen();
    SoundCloseOutputWithFade();
    MeasurementRunning = 0;
    // Every check runs before the record is emptied, so a refused start keeps the last result.
    PlanOrRefusal planned = PlanDisplacementRun(settings, device);
    if (!planned.plan) {
        ShowMessage(planned.refusal);
        return false;
    }
    target_ = target;
    settings_ = settings;
    device_ = device;
    plan_ = std::move(*planned.plan);
    BeginDisplacementRecord(record, settings_);
    stepIndex_ = 0;
    voltage_ = plan_.voltages.front();
    f1_ = plan_.tones.f1;
    f2_ = plan_.tones.f2;
    SetBufferSizeForRate(plan_.fs);
    return StartSteppedRun([this] { return StartStep(); });
}

bool DisplacementRun::StartStep() {
    SoundCloseOutputIfOpen();
    const int fs = plan_.fs;
    const float peak = SweepBurstPeak(voltage_, device_, plan_.crest);
    float* excitation = GetExcitationBuffer();
    int loopLength = kSweepBufferSamples;
    if (plan_.tones.twoTone) {
        float f1 = plan_.tones.f1, f2 = plan_.tones.f2;
        GenerateTwoTone(&f1, &f2, peak, plan_.tones.ratio, &loopLength, excitation, fs, kSweepBufferSamples);
        f1_ = f1;
        f2_ = f2;
    } else {
        f1_ = GenerateBinSine(plan_.tones.f1, peak, excitation, fs, kSweepBufferSamples);
    }
    return StartBurstAndCapture(excitation, loopLength, fs, device_.PcmFormat, plan_.timing.captured, target_,
                                settings_.DisplacementIODelay, settings_.DisplacementResponseChannel);
}

void DisplacementRun::Stop() { FadeOutSteppedRun(); }

bool DisplacementRun::OnStepReady(DisplacementData& record, const std::function<void()>& analysed) {
    const SweepStepTiming& timing = plan_.timing;
    const int n = timing.analysed;
    float* left = GetLeftRecordBuffer();
    float* right = GetRightRecordBuffer();
    PrepareSweepStepChannel(GetLeftCaptureBuffer(), timing, plan_.scale.left, left);
    PrepareSweepStepChannel(GetRightCaptureBuffer(), timing, plan_.scale.right, right);
    if (!CloseStepStreams())
        return false;  // stopped while the step recorded: no point

    const bool response0 = settings_.DisplacementResponseChannel == 0;
    const float* response = response0 ? left : right;
    const bool withSensor = settings_.DisplacementDoMeasure != 0;
    const float* sensor = withSensor ? (response0 ? right : left) : nullptr;
    const bool imd = plan_.tones.twoTone;
    const DisplacementStep step = AnalyseDisplacementStep(response, sensor, n, plan_.fs, f1_, f2_, imd,
                                                          settings_.DisplacementLaserDistSensitivity);
    if (step.imdBeyondHalfRate)
        ShowMessage("Error: IMD frequency f2+2f1 > samplerate/2!");
    AppendDisplacementStep(record, voltage_, step, imd, withSensor);
    if (analysed)
        analysed();

    std::this_thread::sleep_for(std::chrono::milliseconds(SweepPauseMilliseconds(settings_.DisplacementIntraDelay)));
    ++stepIndex_;
    if (stepIndex_ >= static_cast<int>(plan_.voltages.size()) || step.thd >= settings_.DisplacementTHDbreak)
        return EndSteppedRun();
    voltage_ = plan_.voltages[stepIndex_];
    return RunStep([this] { return StartStep(); });
}

}  // namespace tarvi

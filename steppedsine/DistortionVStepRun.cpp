// steppedsine/DistortionVStepRun.cpp
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/SteppedRunSteps.h"

#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSignal.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tarvi {

bool DistortionVStepRun::Start(DistortionTarviData& record, wxWindow* target) {
    target_ = target;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    MeasurementRunning = 0;
    const VStepDistSettings& s = *GetVStepDistSettings();
    PlanOrRefusal planned = PlanDistortionRun(s, *GetDeviceSettings());
    if (!planned.plan) {
        refusal_ = planned.refusal;
        return false;
    }
    refusal_.clear();
    plan_ = std::move(*planned.plan);
    mode_ = s.VStepDistortionMode;
    responseChannel_ = s.VStepDistRespCh == 1 ? 1 : 0;
    BeginDistortionRecord(record, plan_, mode_);
    stepIndex_ = 0;
    SetBufferSizeForRate(plan_.fs);
    return StartSteppedRun([this] { return StartStep(); });
}

bool DistortionVStepRun::StartStep() {
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const DeviceSettings& device = *GetDeviceSettings();
    const float peak = SweepBurstPeak(plan_.voltages[stepIndex_], device, plan_.crest);
    float* buffer = GetExcitationBuffer();
    stepTones_ = plan_.tones;
    int length = kSweepBufferSamples;
    if (plan_.tones.twoTone) {
        int loopLength = kSweepBufferSamples;
        GenerateTwoTone(&stepTones_.f1, &stepTones_.f2, peak, plan_.tones.ratio, &loopLength, buffer, plan_.fs,
                        kSweepBufferSamples);
        length = loopLength;
    } else {
        stepTones_.f1 = stepTones_.f2 = GenerateBinSine(plan_.tones.f1, peak, buffer, plan_.fs, kSweepBufferSamples);
    }
    return StartBurstAndCapture(buffer, length, plan_.fs, device.PcmFormat, plan_.timing.captured, target_,
                                GetVStepDistSettings()->ioDelay, responseChannel_);
}

void DistortionVStepRun::Stop() { StopSteppedRun(); }

bool DistortionVStepRun::OnStepReady(DistortionTarviData& record, const std::function<void()>& analysed) {
    const int n = plan_.timing.analysed, skip = plan_.timing.skipped;
    if (!TakeCapturedStep(skip, n))
        return false;
    const float* response = responseChannel_ == 0 ? GetLeftRecordBuffer() : GetRightRecordBuffer();

    std::vector<float> x(n);
    // The record buffer already holds the analysed block: nothing to skip any more.
    SweepStepTiming block = plan_.timing;
    block.skipped = 0;
    PrepareSweepStepChannel(response, block, plan_.scale.Of(responseChannel_), x.data());
    const DistortionStep step = AnalyseDistortionStep(mode_, x.data(), n, plan_.fs, stepTones_);
    AppendDistortionStep(record, plan_.voltages[stepIndex_], step);
    if (analysed)
        analysed();

    std::this_thread::sleep_for(std::chrono::milliseconds(SweepPauseMilliseconds(GetVStepDistSettings()->pause)));
    return ContinueSteppedRun(stepIndex_, static_cast<int>(plan_.voltages.size()), [this] { return StartStep(); });
}

}  // namespace tarvi

// steppedsine/SteppedRunSteps.cpp
#include "steppedsine/SteppedRunSteps.h"

#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"

#include <algorithm>

namespace tarvi {

void StopSteppedRun() {
    MeasurementRunning = 0;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

bool StartBurstAndCapture(const float* burst, int length, int fs, int format, int captured, wxWindow* target,
                          double ioDelaySeconds, int responseChannel) {
    if (SoundPlayLoop(2, format, burst, length, fs) &&
        SoundStartCapture(captured, 2, fs, format, target, ioDelaySeconds * 1000.0, responseChannel))
        return true;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    return false;
}

bool TakeCapturedStep(int skipped, int analysed) {
    std::copy_n(GetLeftCaptureBuffer() + skipped, analysed, GetLeftRecordBuffer());
    std::copy_n(GetRightCaptureBuffer() + skipped, analysed, GetRightRecordBuffer());
    SoundCloseInputIfOpen();
    SoundCloseOutputWithFade();
    return MeasurementRunning != 0;
}

bool RunStep(const std::function<bool()>& startStep) {
    MeasurementRunning = startStep() ? 1 : 0;
    return MeasurementRunning != 0;
}

bool ContinueSteppedRun(int& stepIndex, int stepCount, const std::function<bool()>& startStep) {
    if (MeasurementRunning != 0 && ++stepIndex < stepCount)
        return RunStep(startStep);
    MeasurementRunning = 0;
    return false;
}

}  // namespace tarvi

// steppedsine/TarviTimeRecord.cpp — the time-record model over Tarvi's capture buffers.
#include "steppedsine/TarviTimeRecord.h"

#include "steppedsine/TarviSettings.h"

#include <algorithm>

namespace tarvi {

TarviTimeRecordModel::TarviTimeRecordModel() {
    Title = "Time record";
    YUnit = "V";
}

void TarviTimeRecordModel::SetChannel(int channel, int captureLength, int sampleRate, float voltsPerUnit,
                                      bool reset) {
    channel_ = channel == 0 ? 0 : 1;
    const float* data = channel_ == 0 ? GetLeftCaptureBuffer() : GetRightCaptureBuffer();
    // The step timing refuses a capture longer than the buffers, but a stale or foreign
    // length must still never read past them.
    const int count = data ? std::clamp(captureLength, 0, kTarviBufferLength) : 0;
    SetData(data, count, sampleRate, voltsPerUnit, reset);
    if (reset) {
        verticalScale_ = kMaxVerticalScale;
        verticalOffset_ = 0;
        cursorPixel_ = 0;
    }
}

}  // namespace tarvi

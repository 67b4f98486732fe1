// ir/PirMeasCommon.cpp — what the periodic measurements share without a window.
#include "ir/PirMeasCommon.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Converting to double before multiplying keeps the fraction and avoids integer overflow: 32768
// samples at 48000 Hz give "682.67 ms". The rate must not be zero.
std::string PirTimeConstantText(int length, int sampleRate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms", double(length) * 1000.0 / double(sampleRate));
    return text;
}

int ParseAverages(const std::string& text) {
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would spoil the test
    // below.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return value > 0 ? INT_MAX : 1;
    return value < 1 ? 1 : value > INT_MAX ? INT_MAX : int(value);
}

int PirSettlingWaitMs(int addaTransientsIdx, int numSamples, float sampleRateKHz, bool firstRecord) {
    constexpr int kShortWait = 300;
    if (!firstRecord) return kShortWait;
    const int periodMs = int(float(numSamples) / sampleRateKHz);
    // With index 5 and 32768 samples at 48 kHz, 1500 - 682 = 818 ms; index 2 gives -82, raised to
    // 300.
    return std::max(addaTransientsIdx * 300 - periodMs, kShortWait);
}

float PirInputCalibration(const DeviceSettings& device, int inputChannel) {
    if (inputChannel == 0)
        return device.LineInFSmV / device.LineOutFSmV / (device.PowerAmpGain * device.ExtLeftGain);
    return device.RightLineInFSmV / device.LineOutFSmV / (device.PowerAmpGain * device.ExtRightGain);
}

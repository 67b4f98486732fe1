// audio/FrameClockWatch.cpp — a direction's frames judged against the device's clock.
#include "audio/FrameClockWatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Far more than a card's clock drifts from the system's (crystals keep within 100 ppm): the
// best pace seen is let down this fast, so that a device that runs slow is followed, while a
// lost cycle still stands out for many seconds.
constexpr double kDriftAllowance = 1000e-6;

// Readings that fall this much of a cycle short stand behind the pace: each reading of a
// healthy device is taken at its own point of a cycle, and the best of them comes near it.
constexpr double kShortOfPace = 0.75;

// How long a shortfall must stand before it is a loss, in cycles of the device. A sound server
// stopped for a while makes up what it can the moment it goes on: its clients' frames come in a
// burst, and the readings taken in that burst, however many and however short, all fall within
// the first cycle after the stall. What is still missing a cycle after that is lost for good.
constexpr double kConfirmingCycles = 2.0;

// A lost cycle leaves the count short by a whole cycle at once; a device whose own clock runs
// slow (a sound server whose timer wakes late under load and schedules its next cycle from
// there, as JACK's dummy driver does) falls behind a little at every reading. A shortfall that
// rose from the last reading at pace by less than this much of a cycle crept in: the device
// runs slow, and the pace follows it.
constexpr double kStepOfALoss = 0.25;

} // namespace

void FrameClockWatch::Start(int rate, int quantumFrames)
{
    rate_ = rate > 0 ? rate : 0;
    quantum_ = quantumFrames > 0 ? quantumFrames : 0;
    anchored_ = false;
    readings_ = 0;
}

long long FrameClockWatch::Note(long long deviceFrames, long long atNs)
{
    if (rate_ <= 0 || quantum_ <= 0)
        return 0;
    if (!anchored_ || atNs < lastNs_) {
        anchored_ = true;
        firstFrames_ = deviceFrames;
        firstNs_ = lastNs_ = atNs;
        best_ = 0;
        readings_ = 0;
        lastAtPace_ = 0;
        return 0;
    }
    const double offset = double(deviceFrames - firstFrames_) - rate_ * double(atNs - firstNs_) * 1e-9;
    best_ -= kDriftAllowance * rate_ * double(atNs - lastNs_) * 1e-9;
    lastNs_ = atNs;
    best_ = std::max(best_, offset);
    const double shortfall = best_ - offset;
    if (shortfall < kShortOfPace * quantum_) {
        readings_ = 0;
        lastAtPace_ = shortfall;
        return 0;
    }
    if (readings_ == 0) {
        shortSinceNs_ = atNs;
        least_ = shortfall;
    }
    least_ = std::min(least_, shortfall);
    ++readings_;
    const double confirmingNs = kConfirmingCycles * quantum_ / rate_ * 1e9;
    if (readings_ < kConfirmingReadings || double(atNs - shortSinceNs_) < confirmingNs)
        return 0;
    // The pace goes on from where the device now is: the best of the readings that showed it.
    best_ -= least_;
    readings_ = 0;
    const double rise = least_ - lastAtPace_;
    lastAtPace_ = 0;
    return rise < kStepOfALoss * quantum_ ? 0 : std::llround(least_);
}

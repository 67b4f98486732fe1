// audio/FrameClockWatch.cpp — a direction's frames judged against the device's clock.
#include "audio/FrameClockWatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Far more than a card's clock drifts from the system's (crystals keep within 100 ppm): the
// best pace seen is let down this fast, so that a device that runs slow is followed, while a
// lost cycle still stands out for many seconds.
constexpr double kDriftAllowance = 1000e-6;

// A reading that falls this many cycles short is a loss on its own: the cycle's own step and
// a late cycle of the server together stay below it.
constexpr double kSureShortfall = 1.5;
// Readings that all fall at least this much of a cycle short, one after another, are a loss:
// each reading of a healthy device is taken at its own point of a cycle, and the best of them
// comes near the pace.
constexpr double kConfirmedShortfall = 0.75;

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
        return 0;
    }
    const double offset = double(deviceFrames - firstFrames_) - rate_ * double(atNs - firstNs_) * 1e-9;
    best_ -= kDriftAllowance * rate_ * double(atNs - lastNs_) * 1e-9;
    lastNs_ = atNs;
    best_ = std::max(best_, offset);
    const double shortfall = best_ - offset;
    shortfalls_[readings_ % kConfirmingReadings] = shortfall;
    ++readings_;
    double least = shortfall;
    if (readings_ >= kConfirmingReadings)
        least = *std::min_element(shortfalls_.begin(), shortfalls_.end());
    const bool sure = shortfall >= kSureShortfall * quantum_;
    const bool confirmed = readings_ >= kConfirmingReadings && least >= kConfirmedShortfall * quantum_;
    if (!sure && !confirmed)
        return 0;
    // The pace goes on from where the device now is: the best of the readings that showed it.
    const double lost = confirmed ? least : shortfall;
    best_ -= lost;
    readings_ = 0;
    return std::llround(lost);
}

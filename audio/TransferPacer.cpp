// audio/TransferPacer.cpp — a direction's transfers kept to the device's rate.
#include "audio/TransferPacer.h"

#include <algorithm>

namespace {

// Far more than any card's clock runs fast against the system's (crystals keep within 100 ppm),
// so that a device paced by its own clock is never held back, however long it runs.
constexpr double kClockTolerance = 0.005;

} // namespace

void TransferPacer::Start(double framesPerSecond, long long bufferedFrames, Clock::time_point now)
{
    perSecond_ = std::max(framesPerSecond, 0.0) * (1.0 + kClockTolerance);
    allowance_ = std::max(bufferedFrames, 0LL);
    moved_ = 0;
    anchor_ = now;
    ahead_ = false;
    told_ = false;
}

TransferPacer::Pace TransferPacer::Moved(int frames, Clock::time_point now)
{
    moved_ += std::max(frames, 0);
    if (perSecond_ <= 0)
        return {};
    // When the device, keeping its rate, could have moved the frames beyond what it buffers.
    const auto due = anchor_ + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(double(moved_ - allowance_) / perSecond_));
    if (due <= now) {
        ahead_ = false;
        told_ = false;
        return {};
    }
    if (!ahead_) {
        ahead_ = true;
        aheadSince_ = now;
    }
    Pace pace;
    pace.waitUntil = due;
    if (!told_ && now - aheadSince_ >= kFastLimit) {
        told_ = true;
        pace.tooFast = true;
    }
    return pace;
}

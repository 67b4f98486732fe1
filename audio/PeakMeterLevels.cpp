// audio/PeakMeterLevels.cpp — level arithmetic of the input peak meter.
#include "audio/PeakMeterLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns two channels' peaks into dB levels, slowly falling holds and scale positions. Setup fixes
// the range and decay first; each level update then converts both channels and steps the holds
// once, so the fall depends on how often levels arrive, not on a clock. Holds restart at -120,
// below the -100 dB floor, so the next level replaces them.
void PeakMeterLevels::Setup(double decay, double range, int style)
{
    range_ = std::clamp(std::fabs(range), 10.0, 200.0);
    tick_ = range_ <= 20 ? 2.0 : range_ <= 40 ? 3.0 : range_ <= 60 ? 5.0 : 10.0;
    leftDb_ = rightDb_ = -100.0;
    leftHold_ = rightHold_ = -120.0;
    decay_ = decay;
    style_ = style;
    divisor_ = 2.0;
    if (decay == 0.0) infiniteHold_ = 1;
}

static double ToDb(double magnitude)
{
    return 20.0 * std::log10(std::clamp(std::fabs(magnitude), 0.00001, 1.0));
}

void PeakMeterLevels::SetLevels(float left, float right)
{
    leftDb_ = ToDb(left);
    rightDb_ = ToDb(right);
    UpdatePeakHold();
}

void PeakMeterLevels::SetLevelsInt16(int left, int right)
{
    leftDb_ = ToDb(std::ldexp(double(left), -15));
    rightDb_ = ToDb(std::ldexp(double(right), -15));
    UpdatePeakHold();
}

void PeakMeterLevels::ResetPeakHold() { leftHold_ = rightHold_ = -120.0; }

void PeakMeterLevels::UpdatePeakHold()
{
    auto update = [this](double level, double& hold) {
        if (level > hold)
            hold = level;
        else if (decay_ != 0.0 && !infiniteHold_)
            hold -= decay_ * (hold - level) / divisor_;
    };
    update(leftDb_, leftHold_);
    update(rightDb_, rightHold_);
}

int PeakMeterLevels::LevelToPixel(double level, int n) const
{
    // Range 90, level -45 and n 101 give 50. An n of 0 would go negative, hence the floor below.
    int p = static_cast<int>((n - 1) * (range_ + std::max(-range_, level)) / range_);
    return p < 0 ? 0 : p;
}

PeakMeterLevels::Band PeakMeterLevels::BandOf(double level)
{
    return level < -3.0 ? kLow : level < -0.5 ? kMiddle : kHigh;
}

std::vector<PeakMeterLevels::Mark> PeakMeterLevels::ScaleMarks() const
{
    std::vector<Mark> marks;
    // The end of the range gets no mark: range 10 with step 2 stops at -8.
    for (double v = -tick_; v > -range_; v -= tick_) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(v - 0.1));
        marks.push_back({v, text});
    }
    return marks;
}

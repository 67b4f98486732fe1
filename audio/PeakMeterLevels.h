// audio/PeakMeterLevels.h — the numbers of the two-channel input peak meter: levels in dB,
// peak holds with their decay, the span and tick step of the scale, pixel positions and
// the colour band of a level.
#pragma once

#include <string>
#include <vector>

class PeakMeterLevels {
public:
    enum Band { kLow, kMiddle, kHigh }; // below -3 dB, below -0.5 dB, from -0.5 dB up

    // decay 0 sets infinite hold; a non-zero decay leaves the infinite-hold flag as it was.
    void Setup(double decay, double range, int style);
    // Peaks with 1.0 = full scale; magnitudes clamped to 0.00001..1, so -100..0 dB.
    void SetLevels(float left, float right);
    void SetLevelsInt16(int left, int right);
    void ResetPeakHold();

    // (n - 1) x (range + max(-range, level)) / range, truncated, never below 0.
    int LevelToPixel(double level, int n) const;
    static Band BandOf(double level);
    struct Mark {
        double level;
        std::string label;
    };
    // -step, -2 step, ... while above -range, with their labels.
    std::vector<Mark> ScaleMarks() const;

    double LeftDb() const { return leftDb_; }
    double RightDb() const { return rightDb_; }
    double LeftHold() const { return leftHold_; }
    double RightHold() const { return rightHold_; }
    double Range() const { return range_; }
    double TickStep() const { return tick_; }
    int Style() const { return style_; }
    bool InfiniteHold() const { return infiniteHold_ != 0; }

private:
    void UpdatePeakHold();
    double leftDb_ = -100.0;
    double rightDb_ = -100.0;
    double range_ = 90.0;
    double tick_ = 10.0;
    double leftHold_ = -100.0;
    double rightHold_ = -100.0;
    double decay_ = 0.01;
    double divisor_ = 0.1;
    int infiniteHold_ = 0;
    int style_ = 0;
};

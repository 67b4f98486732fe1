// dsp/Rand15.h — the 15-bit linear congruential generator whose sequence the fits' random
// restarts are defined by, kept explicit so results do not change with the C library.
#pragma once

// x = x * 214013 + 2531011 (mod 2^32); each value is bits 16..30 of x, 0..32767.
class Rand15 {
public:
    explicit Rand15(unsigned seed = 1) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    unsigned state_;
};

// dsp/Averager.cpp — the three time weightings of the level meters.
#include "dsp/Averager.h"

double LinAverager::Add(double x) {
    if (count < maxCount) {
        count += 1;
        sum += x;
        mean = sum / count;
    } else {
        mean += (x - mean) * alpha;
    }
    return mean;
}

double LinAverager::AddSquare(double x) { return Add(x * x); }

void LinAverager::Reset() {
    sum = 0;
    mean = 0;
    count = 0;
}

double ExpAverager::Add(double x) {
    value += (x - value) * alpha;
    return value;
}

double ExpAverager::AddSquare(double x) { return Add(x * x); }

void ExpAverager::Reset() { value = 0; }

double ImpulseAverager::Add(double x) {
    rising += (x - rising) * riseAlpha;
    if (output > rising)
        output += (rising - output) * decayAlpha;
    else
        output = rising;
    return output;
}

// Through the virtual slot, as the kinds are fed through the base.
double ImpulseAverager::AddSquare(double x) { return Add(x * x); }

void ImpulseAverager::Reset() {
    output = 0;
    rising = 0;
}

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

void LinAverager::AddAll(const double* x, int n) {
    int i = 0;
    double c = count, total = sum;
    for (; i < n && c < maxCount; ++i) {
        c += 1;
        total += x[i];
    }
    count = c;
    sum = total;
    if (i > 0) mean = total / c;
    double m = mean;
    const double a = alpha;
    for (; i < n; ++i) m += (x[i] - m) * a;
    mean = m;
}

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

void ExpAverager::AddAll(const double* x, int n) {
    // v (1 - a) + x a: the running value waits on one product and one sum per sample.
    double v = value;
    const double a = alpha, keep = 1 - alpha;
    for (int i = 0; i < n; ++i) v = v * keep + x[i] * a;
    value = v;
}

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

void ImpulseAverager::AddAll(const double* x, int n) {
    double r = rising, o = output;
    const double rise = riseAlpha, decay = decayAlpha;
    for (int i = 0; i < n; ++i) {
        r += (x[i] - r) * rise;
        o = o > r ? o + (r - o) * decay : r;
    }
    rising = r;
    output = o;
}

void ImpulseAverager::Reset() {
    output = 0;
    rising = 0;
}

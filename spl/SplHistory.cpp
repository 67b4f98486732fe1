// spl/SplHistory.cpp — the SPL history record: sizing, adds, trim, cursor and marker.
#include "spl/SplHistory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

// Keeps an SPL history as parallel arrays: one value per second step for most curves, and a finer
// series for Fast. Init sizes the arrays for the curves flagged in curveFlags, so the flags must
// be set before it; the add methods then append until the capacity is reached. When Fast is
// recorded it drives the cursor, marker and recorded time, otherwise the second records do.
// TrimFastRecord brings the fast series back in line with the seconds, and SecondIndexOf maps a
// cursor index to its second record.
CSplHistory::CSplHistory() : startTime(std::time(nullptr)) {}

CSplHistory& SplHistory() {
    // Built on the first call, which also sets its start time, and shared by all callers.
    static CSplHistory history;
    return history;
}

int CSplHistory::Init(int leq, int spl, double logging, double second, double fast) {
    leqLetter = leq;
    splLetter = spl;
    loggingTime = logging;
    secondStep = second;
    fastStep = fast;
    secondCount = fastCount = 0;
    recordedTime = 0;
    // A step of zero or less gives no records instead of a division by zero. Logging 60 s in steps
    // of 1 s and 0.1 s gives capacities of 60 and 600, with arrays of 62 and 620.
    const double seconds = second > 0 ? std::trunc(logging / second) : 0;
    const double fasts = fast > 0 ? std::trunc(logging / fast) : 0;
    // A record no counter can index is memory no machine has.
    if (!(seconds >= 0 && seconds < INT_MAX - 2 && fasts >= 0 && fasts < double(UINT_MAX) - 20)) {
        secondCapacity = 0;
        fastCapacity = 0;
        FreeArrays();
        valid = 0;
        return 0;
    }
    secondCapacity = int(seconds);
    fastCapacity = unsigned(fasts);
    valid = Allocate(secondCapacity + 2, fastCapacity + 20);
    return valid;
}

// Drops the old arrays before sizing the new ones, so both never occupy memory together. The
// result and valid become 1 only when every flagged array has been sized; running out of memory
// returns 0 instead of throwing.
int CSplHistory::Allocate(int secondSize, unsigned fastSize) {
    FreeArrays();
    valid = 0;
    const std::size_t seconds = std::size_t(std::max(secondSize, 0));
    try {
        if (curveFlags[kSplLeq]) {
            leq_.assign(seconds, 0.0f);
            allocated_[kSplLeq] = true;
        }
        std::vector<float>* arrays[] = {&slow_, &fast_, &impulse_, &peak_};
        const SplCurve curves[] = {kSplSlow, kSplFast, kSplImpulse, kSplPeak};
        for (int i = 0; i < 4; ++i)
            if (curveFlags[curves[i]]) {
                arrays[i]->resize(curves[i] == kSplFast ? fastSize : seconds);
                allocated_[curves[i]] = true;
            }
        if (curveFlags[kSplOverload]) {
            overload_.resize(seconds);
            allocated_[kSplOverload] = true;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    valid = 1;
    return 1;
}

void CSplHistory::FreeArrays() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (std::vector<float>* array : {&leq_, &slow_, &fast_, &impulse_, &peak_}) std::vector<float>().swap(*array);
    std::vector<unsigned char>().swap(overload_);
    std::fill(std::begin(allocated_), std::end(allocated_), false);
    secondCount = fastCount = 0;
}

void CSplHistory::AddSecondRecord(float leq, float slow, float impulse, float peak, unsigned char overload) {
    if (int(secondCount) >= secondCapacity)
        return;
    const std::size_t i = secondCount;
    // Arrays sized by a load hold exactly their count; a record beyond them is no record.
    auto put = [i](std::vector<float>& array, bool on, float v) {
        if (on && i < array.size()) array[i] = v;
    };
    put(leq_, allocated_[kSplLeq], leq);
    put(slow_, allocated_[kSplSlow], slow);
    put(impulse_, allocated_[kSplImpulse], impulse);
    put(peak_, allocated_[kSplPeak], peak);
    if (allocated_[kSplOverload] && i < overload_.size())
        overload_[i] = overload;
    // Counts the second even when no array took a value, so the curves keep a common index.
    ++secondCount;
    // With Fast recorded, AddFastLevel moves the cursor and time; doing it here as well would
    // count each second twice.
    if (!curveFlags[kSplFast]) {
        cursorIndex = int(i);
        recordedTime += secondStep;
    }
}

void CSplHistory::AddFastLevel(float fast) {
    if (!curveFlags[kSplFast] || !allocated_[kSplFast] || fastCount >= fastCapacity)
        return;
    auto put = [this](float v) {
        if (fastCount < fast_.size()) fast_[fastCount++] = v;
    };
    // The series thus holds one value more than the number of calls, while recordedTime grows by
    // one step per call.
    if (fastCount == 0)
        put(fast);  // the first value stands for the block before it too
    put(fast);
    cursorIndex = int(fastCount) - 1;
    recordedTime += fastStep;
}

void CSplHistory::SetExtremes(float sMax, float sMin, float fMax, float fMin, float iMax, float iMin, float pMax) {
    slowMax = sMax;
    slowMin = sMin;
    fastMax = fMax;
    fastMin = fMin;
    impulseMax = iMax;
    impulseMin = iMin;
    peakMax = pMax;
}

void CSplHistory::TrimFastRecord() {
    // Three seconds keep 21 fast values, indices 0 to 20, so index / 10 ends at second record 2.
    // Requiring at least one second keeps the subtraction from going below zero.
    if (secondCount >= 1 && fastCount > 10 * secondCount - 9) {
        fastCount = 10 * secondCount - 9;
        recordedTime = fastCount * fastStep;
        // The cursor followed the newest value: it stays inside what is kept.
        cursorIndex = std::min(cursorIndex, int(fastCount) - 1);
    }
}

// Keeps the arrays and capacities, so recording can resume without Init; old values stay until
// overwritten, but the zero counts hide them.
void CSplHistory::Restart(std::time_t now) {
    secondCount = fastCount = 0;
    recordedTime = 0;
    startTime = std::int64_t(now);
}

bool CSplHistory::IsEmpty() const { return !(valid && secondCount > 0 && fastCount > 0); }

double CSplHistory::CursorStep() const { return curveFlags[kSplFast] ? fastStep : secondStep; }

int CSplHistory::CursorCount() const { return int(curveFlags[kSplFast] ? fastCount : secondCount); }

namespace {
int IndexOfTime(double t, double step, int count) {
    if (!(step > 0))
        return 0;
    // Rounds to the nearest record: 0.26 s at a 0.1 s step gives 3.1, so index 3. The limit is
    // tested before the conversion because a huge time would not fit an int.
    const double raw = t / step + 0.5;
    const int index = raw >= double(count) ? count - 1 : raw > 0 ? int(raw) : 0;
    // With no records count - 1 is -1, which becomes 0 here.
    return std::max(index, 0);
}
}  // namespace

int CSplHistory::SetCursorTime(double t) {
    cursorIndex = IndexOfTime(t, CursorStep(), CursorCount());
    return 1;
}

int CSplHistory::SetMarkerTime(double t) {
    markerIndex = IndexOfTime(t, CursorStep(), CursorCount());
    return 1;
}

int CSplHistory::SecondIndexOf(int index) const {
    const int second = curveFlags[kSplFast] ? index / 10 : index;
    // The inner max keeps the upper bound at 0 for an empty history, since std::clamp needs
    // ordered bounds. Fast index 25 gives second 2 if that many were recorded.
    return std::clamp(second, 0, std::max(int(secondCount) - 1, 0));
}

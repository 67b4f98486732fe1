// spl/SplHistory.h — the level history of one integrating SPL measurement: a one-second
// record of Leq, Slow, Impulse, C-peak and overload, a 100 ms record of the Fast level, the
// run's extremes, a cursor and a marker, and its `.spl` file. One process-wide record
// outlives every meter window, so a reopened meter shows the last recording again.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The curves of a history, in the order of their flags in memory and in the file's header.
enum SplCurve : int { kSplLeq = 0, kSplSlow, kSplFast, kSplImpulse, kSplPeak, kSplOverload, kSplCurveCount };

class CSplHistory {
public:
    CSplHistory();

    // Stores the letters, logging time and steps, sizes both records for the logging time
    // and allocates them with a little room to spare. Returns (and keeps as `valid`) 1 on
    // success, 0 when memory ran out.
    int Init(int leqLetter, int splLetter, double loggingTime, double secondStep, double fastStep);
    // Frees the arrays, then allocates those whose curve is recorded. 0 when one failed.
    int Allocate(int secondSize, unsigned fastSize);
    // Frees every array and empties both counts.
    void FreeArrays();

    // One-second and 100 ms records; both drop values silently at capacity.
    void AddSecondRecord(float leq, float slow, float impulse, float peak, unsigned char overload);
    // The very first Fast level of a run is stored twice.
    void AddFastLevel(float fast);
    void SetExtremes(float slowMax, float slowMin, float fastMax, float fastMin, float impulseMax,
                     float impulseMin, float peakMax);
    // At the end of a run: the 100 ms record keeps the values the one-second record covers.
    void TrimFastRecord();
    // Starts a run (or restarts it on Record/Reset): counts 0, recorded time 0, start now.
    void Restart(std::time_t now);

    bool IsEmpty() const;
    bool Records(SplCurve curve) const { return curveFlags[curve] != 0; }
    bool Has(SplCurve curve) const { return allocated_[curve]; }

    // The cursor and marker index the 100 ms record when it is kept, else the one-second one.
    double CursorStep() const;
    int CursorCount() const;
    double GetCursorTime() const { return cursorIndex * CursorStep(); }
    double GetMarkerTime() const { return markerIndex * CursorStep(); }
    int SetCursorTime(double t);
    int SetMarkerTime(double t);
    bool HasMarker() const { return markerIndex >= 0 && markerIndex < CursorCount(); }
    // The one-second record the cursor (or marker) index falls in, inside the record.
    int SecondIndexOf(int index) const;

    // The `.spl` file. Both report their failures and, on success, take `path` as file name.
    // A load that fails for any reason leaves the record as it was.
    bool Save(const std::string& path);
    bool Load(const std::string& path);

    // The arrays (empty when the curve is not allocated).
    const float* Leq() const { return leq_.data(); }
    const float* Slow() const { return slow_.data(); }
    const float* Fast() const { return fast_.data(); }
    const float* Impulse() const { return impulse_.data(); }
    const float* Peak() const { return peak_.data(); }
    const unsigned char* Overload() const { return overload_.data(); }

    int active = 0;
    int valid = 0;
    int splLetter = 'A';
    int leqLetter = 'A';
    double secondStep = 0;
    double fastStep = 0;
    double loggingTime = 0;
    double recordedTime = 0;
    std::int64_t startTime = 0;  // seconds since 1970 UTC
    int secondCapacity = 0;
    unsigned fastCapacity = 0;
    unsigned secondCount = 0;  // N1
    unsigned fastCount = 0;    // N100
    int curveFlags[kSplCurveCount] = {1, 1, 1, 1, 1, 1};
    int cursorIndex = 0;
    int markerIndex = -1;
    float slowMax = 0, slowMin = 0, fastMax = 0, fastMin = 0, impulseMax = 0, impulseMin = 0, peakMax = 0;
    float impulseLeq = 0;  // LIeq, the meter writes it on every stored block
    std::string fileName = "noname.spl";
    std::string userInfo;

private:
    friend class CSplHistoryFile;
    std::vector<float> leq_, slow_, fast_, impulse_, peak_;
    std::vector<unsigned char> overload_;
    bool allocated_[kSplCurveCount] = {};
};

// The one record of the process, built before the first window and kept until exit.
CSplHistory& SplHistory();

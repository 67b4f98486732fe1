// fr/FrCompData.cpp — reading, interpolating and applying a compensation curve.
#include "fr/FrCompData.h"

#include "dsp/CurveLevels.h"
#include "core/FrTextReader.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kMinPoints = 5;

std::string LineMessage(int line) {
    char text[64];
    std::snprintf(text, sizeof text, "Lexical error in line %d!", line);
    return text;
}

}  // namespace

bool CFrCompData::LoadText(const std::string& path, bool showMessages) {
    Clear();
    if (path.empty())
        return false;
    auto refuse = [&](const std::string& text) {
        if (showMessages)
            ShowMessage(text);
        Clear();
        return false;
    };
    FrTextReader reader;
    if (!reader.Open(path))
        return refuse("Can't open file: " + path);

    FrTextLine kind;
    double frequency = 0;
    double magnitude = 0;
    while (reader.Next(&kind, &frequency, &magnitude)) {
        // A level beyond the bound is no point of a compensation curve: every spectrum is
        // divided by its power, which would turn infinite or zero.
        if (kind == FrTextLine::LexicalError || !(std::fabs(magnitude) <= kMaxCurveLevelDb))
            return refuse(LineMessage(reader.LineNumber()));
        const float f = static_cast<float>(frequency);
        // The first two pairs are always kept, so that a fall between them is reported;
        // after them a frequency that does not rise is dropped.
        if (Freq.size() < 2 || f > Freq.back()) {
            Freq.push_back(f);
            Mag.push_back(static_cast<float>(magnitude));
        }
    }
    if (Freq.size() < kMinPoints)
        return refuse("At least 5 frequencies must be defined!");
    // Two equal frequencies at the head would make the spline divide by their zero
    // distance: they are refused like a fall.
    if (!(Freq[1] > Freq[0]))
        return refuse("Frequencies must be entered in ascending order!");
    FileName = path;
    return true;
}

void CFrCompData::Clear() {
    FileName.clear();
    Freq.clear();
    Mag.clear();
    SecondDerivatives.clear();
    DisplayFreq.clear();
    DisplayMag.clear();
    CursorIndex = 0;
    SplineReady = false;
}

void CFrCompData::TakeCurve(const CFrCompData& other) {
    const int useForResponses = UseForResponses;
    const int useForSpectra = UseForSpectra;
    *this = other;
    UseForResponses = useForResponses;
    UseForSpectra = useForSpectra;
    CursorIndex = 0;
    SplineReady = false;
    DisplayFreq.clear();
    DisplayMag.clear();
}

int CFrCompData::PointCount() const { return static_cast<int>(std::min(Freq.size(), Mag.size())); }

// A natural cubic spline of magnitude over linear frequency: zero second derivative at
// both ends, by the tridiagonal sweep.
void CFrCompData::PrepareSpline() {
    const int n = PointCount();
    if (SplineReady || n == 0)
        return;
    SecondDerivatives.assign(n, 0.0f);
    if (n >= 3) {
        std::vector<double> y2(n, 0.0);
        std::vector<double> u(n, 0.0);
        for (int i = 1; i < n - 1; ++i) {
            const double x0 = Freq[i - 1], x1 = Freq[i], x2 = Freq[i + 1];
            const double sig = (x1 - x0) / (x2 - x0);
            const double p = sig * y2[i - 1] + 2.0;
            y2[i] = (sig - 1.0) / p;
            u[i] = (double(Mag[i + 1]) - Mag[i]) / (x2 - x1) - (double(Mag[i]) - Mag[i - 1]) / (x1 - x0);
            u[i] = (6.0 * u[i] / (x2 - x0) - sig * u[i - 1]) / p;
        }
        y2[n - 1] = 0.0;
        for (int k = n - 2; k >= 0; --k)
            y2[k] = y2[k] * y2[k + 1] + u[k];
        for (int i = 0; i < n; ++i)
            SecondDerivatives[i] = static_cast<float>(y2[i]);
    }
    SplineReady = true;
}

float CFrCompData::SplineValue(float f) const {
    const int n = PointCount();
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        if (f < Freq[mid])
            hi = mid;
        else
            lo = mid;
    }
    const double h = double(Freq[hi]) - Freq[lo];
    if (!(h > 0))
        return BoundedCurveLevelDb(Mag[lo]);
    const double a = (Freq[hi] - double(f)) / h;
    const double b = (double(f) - Freq[lo]) / h;
    // Points changed behind the spline's back leave it short: the missing part is straight.
    const int known = static_cast<int>(SecondDerivatives.size());
    const double y2lo = lo < known ? SecondDerivatives[lo] : 0.0;
    const double y2hi = hi < known ? SecondDerivatives[hi] : 0.0;
    const double value = a * Mag[lo] + b * Mag[hi] + ((a * a * a - a) * y2lo + (b * b * b - b) * y2hi) * h * h / 6.0;
    return BoundedCurveLevelDb(value);
}

bool CFrCompData::InTable(float f) const {
    const int n = PointCount();
    return n > 0 && f >= Freq[0] && f <= Freq[n - 1];
}

float CFrCompData::GetValueAt(float f) {
    if (!InTable(f))
        return 0.0f;
    PrepareSpline();
    return SplineValue(f);
}

void CFrCompData::MakeBinTables(float* dbTable, float* powerTable, int n, float fs) {
    if (PointCount() == 0)
        return;
    PrepareSpline();
    const float df = fs / static_cast<float>(n);
    dbTable[0] = 0.0f;
    powerTable[0] = 1.0f;
    for (int i = 1; i < n / 2; ++i) {
        const float f = static_cast<float>(i) * df;
        const float db = InTable(f) ? SplineValue(f) : 0.0f;
        dbTable[i] = db;
        powerTable[i] = static_cast<float>(std::pow(10.0, db / 10.0));
    }
}

void CFrCompData::ApplyToSpectrumDb(float* spectrumDb, int n, float fs) {
    if (PointCount() == 0)
        return;
    PrepareSpline();
    spectrumDb[0] = 0.0f;
    for (int i = 1; i < n / 2; ++i) {
        const float f = static_cast<float>(double(i) * fs / n);
        if (InTable(f))
            spectrumDb[i] -= SplineValue(f);
    }
}

void CFrCompData::ApplyToCurve(const float* freq, float* magDb, int count) {
    if (PointCount() == 0)
        return;
    PrepareSpline();
    for (int i = 0; i < count; ++i)
        if (InTable(freq[i]))
            magDb[i] -= SplineValue(freq[i]);
}

void CFrCompData::PrepareDisplayCurve(int count) {
    const int n = PointCount();
    if (n == 0 || FileName.empty() || count < 1)
        return;
    PrepareSpline();
    // The curve is drawn over logarithmic frequency, where 0 Hz has no place: a table that
    // starts at 0 Hz is shown from its first positive frequency.
    int first = 0;
    while (first < n && !(Freq[first] > 0))
        ++first;
    DisplayFreq.assign(count, 0.0f);
    DisplayMag.assign(count, 0.0f);
    if (first == n) {
        DisplayFreq.clear();
        DisplayMag.clear();
        return;
    }
    const float f0 = Freq[first];
    const float fLast = Freq[n - 1];
    const double r = count > 1 ? std::log10(double(fLast) / f0) / (count - 1) : 0.0;
    for (int i = 0; i < count; ++i) {
        float f = i == 0 ? f0 : static_cast<float>(f0 * std::pow(10.0, r * i));
        f = std::min(f, fLast); // the last point may round just above the table
        DisplayFreq[i] = f;
        DisplayMag[i] = SplineValue(f);
    }
}

void CFrCompData::StepCursorDown(int step) {
    if (PointCount() == 0)
        return;
    CursorIndex = std::max(CursorIndex - step, 0);
}

void CFrCompData::StepCursorUp(int step) {
    const int n = PointCount();
    if (n == 0)
        return;
    CursorIndex = std::min(CursorIndex + step, n - 1);
}

int CFrCompData::FindPoint(float f) {
    const int n = PointCount();
    if (n == 0)
        return -1;
    if (f < Freq[0]) {
        CursorIndex = 0;
        return CursorIndex;
    }
    if (!(f <= Freq[n - 1]))
        return -1;
    CursorIndex = static_cast<int>(std::lower_bound(Freq.begin(), Freq.begin() + n, f) - Freq.begin());
    return CursorIndex;
}

CFrCompData& GetMicFrComp() {
    static CFrCompData curve;
    return curve;
}

CFrCompData& GetMouthFrComp() {
    static CFrCompData curve;
    return curve;
}

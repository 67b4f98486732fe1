// analyser/TfViewModel.cpp — display arrays, overlay, scale, steps and cursor shared by the
// transfer-function views.
#include "analyser/TfViewModel.h"

#include "dsp/SpectrumUtils.h"
#include "fr/FrCompData.h"
#include "ui/AxisHelpers.h"
#include "ui/PeakSnapCursor.h"
#include "analyser/GraphLimits.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Floor of |H|^2, about -200 dB before the offset; it keeps the logarithm of an empty bin finite.
constexpr float kLevelFloor = 1e-20f;

}  // namespace

// The record is optional; without one the members keep their defaults. Its values are taken as
// they stand, without the clamping the setters apply. H and magnitude stay the caller's arrays,
// and the view writes its display levels into the latter.
TfViewModel::TfViewModel(FrViewSettings* record, float* H, float* magnitude)
    : record_(record), H_(H), mag_(magnitude) {
    if (record) {
        high_ = record->HighFr;
        low_ = record->LowFr;
        range_ = record->MagnRange;
        top_ = record->MagnTop;
        axisType_ = record->AxisType;
        b_ = record->Smoothing;
        units_ = record->PressureUnits;
        thickLines_ = record->ThickLines;
        thickGrid_ = record->ThickGrid;
    }
}

// The bin axes subtract the array compDb, the octave axes apply the curve. Compensation counts as
// on only with the array present, so a curve without it is not applied on the octave axes either.
void TfViewModel::SetCompensation(int use, const float* compDb, CFrCompData* curve) {
    useComp_ = use && compDb;
    compDb_ = compDb;
    compCurve_ = use ? curve : nullptr;
}

void TfViewModel::SetAcquisition(int n, float fs, float cal, int mic, float sensitivity) {
    // An unusable length becomes 0, the state in which the n_ < 4 guards of the other methods
    // return early.
    n_ = UsableLength(n) ? n : 0;
    fs_ = fs;
    // The fallback of 1 keeps later divisions by df_ defined before there is a measurement.
    df_ = n_ > 0 && fs > 0 ? fs / float(n_) : 1.0f;
    cal_ = cal;
    mic_ = mic;
    sens_ = sensitivity;
    acq_.N = n_;
    acq_.Fs = fs;
    acq_.Cal = cal;
    acq_.MicInUse = mic;
    acq_.Sensitivity = sensitivity;
}

// The flag stays up until StartBlock has accepted a block, which then starts from k_ = 1. Blocks
// refused in between do not use it up.
void TfViewModel::RestartAveraging() {
    restart_ = true;
    k_ = 1;
}

bool TfViewModel::StartBlock(RtaDocData& doc, const AnalyzerSettings& tf, bool recordsReady, float cal) {
    windowType_ = tf.WindowType;
    const AnalyzerParams& p = doc.Params;
    const float fs = float(p.SampleRate);
    // The acquisition, and a restart it calls for, are taken with a block only: a rate or
    // length chosen after the run must not re-label or reset the estimate that is shown.
    if (!doc.NewBlockFlag || !recordsReady || !UsableLength(tf.FftLength) || !(fs > 0))
        return false;
    // Has to come before SetAcquisition, which overwrites n_ and fs_ with the new values: a mean
    // over blocks of another length, rate or averaging type cannot be continued.
    if (restart_ || tf.AveragingType != avgType_ || tf.FftLength != n_ || fs != fs_) {
        k_ = 1;
        restart_ = false;
    }
    avgType_ = tf.AveragingType;
    const bool mic = p.UseMic != 0;
    // Without a microphone the sensitivity is set to 1, so an old microphone value does not travel
    // into the overlay or the acquisition record.
    SetAcquisition(tf.FftLength, fs, cal, mic ? 1 : 0, mic ? p.Sensitivity : 1.0f);
    acq_.GenType = p.GenType;
    acq_.GenVariant = p.GenVariant;
    ++blocks_;
    return true;
}

// Called after the transfer function has been updated for the block that StartBlock accepted.
void TfViewModel::FinishBlock(RtaDocData& doc) {
    ComputeDisplayCurves();
    // A shorter FFT can leave a cursor outside the arrays: going from 8192 to 4096, bin 3000 lies
    // beyond the 2048 values left and returns to 0.
    if (linCursor_ >= n_ / 2)
        linCursor_ = 0;
    if (logCursor_ >= n_ / 2)
        logCursor_ = 0;
    // Marks the block as used; StartBlock refuses to take it a second time.
    doc.NewBlockFlag = 0;
}

// Worked out from the stored calibration, not from the present settings. Without a microphone a
// ratio of 0.5 gives -6.02 dB.
double TfViewModel::LevelOffset() const { return TfLevelOffset(cal_, mic_ != 0, sens_, units_); }

void TfViewModel::ComputeDisplayCurves() {
    // Noted before the length check, so that DisplayStale also settles when there is nothing to
    // compute yet.
    shownAxis_ = axisType_;
    shownB_ = b_;
    shownUnits_ = units_;
    if (n_ < 4)
        return;
    const int m = n_ / 2;
    // P and the later M are the same array. It first takes the power from H, which is left
    // untouched, so the method can run again at any time for another axis or unit.
    float* P = mag_;
    const float* H = H_;
    P[0] = 0;
    for (int j = 1; j < m; ++j)
        P[j] = std::max(H[2 * j] * H[2 * j] + H[2 * j + 1] * H[2 * j + 1], kLevelFloor);
    // Done ahead of the axis branches, so the overlay follows every change of axis, smoothing or
    // units together with the measurement.
    if (overlay_ && overlay_->Exists())
        PrepareOverlay();

    const double L0 = LevelOffset();
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        bands_.LogAxis = axisType_ == kTfAxisSmoothing ? 1 : 0;
        bands_.Init(b_, fs_, n_);
        // The bands are summed up from power, so this must happen while mag_ still holds |H|^2. On
        // the octave axes the array stays that way, and the levels to show are those in bands_.
        bands_.ComputeDb(P, float(L0));
        const int count = bands_.Count();
        // Applied to the finished band levels, before the extremes are taken, so fitting the top
        // sees what is drawn.
        if (useComp_ && compCurve_) {
            for (int i = 0; i < count; ++i)
                centres_[i] = bands_.Centre(i);
            compCurve_->ApplyToCurve(centres_, bands_.Values(), count);
        }
        // Without bands the previous extremes stay; min_element on an empty range would give an
        // end pointer that must not be read.
        if (count > 0) {
            minLevel_ = *std::min_element(bands_.Values(), bands_.Values() + count);
            maxLevel_ = *std::max_element(bands_.Values(), bands_.Values() + count);
        }
        return;
    }
    float* M = mag_;
    M[0] = 0;
    for (int j = 1; j < m; ++j) {
        // Turns power into dB in place, each element being read before it is overwritten. With an
        // offset of 0, a power of 0.25 becomes -6.02 dB.
        M[j] = float(L0 + 10 * std::log10(double(P[j])));
        if (useComp_ && M[j] > -200 && M[j] < 200)
            M[j] -= compDb_[j];
    }
    // Bin 0 is left out: its 0 is a placeholder and would pass for the highest level wherever the
    // curve lies below 0 dB.
    minLevel_ = *std::min_element(M + 1, M + m);
    maxLevel_ = *std::max_element(M + 1, M + m);
}

bool TfViewModel::DisplayStale() const {
    // Only these three alter the computed arrays. The limits, top and range merely change which
    // part of them is drawn.
    return axisType_ != shownAxis_ || b_ != shownB_ || units_ != shownUnits_;
}

bool TfViewModel::RefreshDisplay() {
    if (!DisplayStale())
        return false;
    // New units shift the whole curve, with a microphone by about 94 dB between 20 uPa/V and 1
    // Pa/V, so the old top no longer fits. The flag waits for ComputeAxisScale.
    if (units_ != shownUnits_)
        refit_ = true;
    ComputeDisplayCurves();
    return true;
}

// ---- overlay ----

void TfViewModel::PrepareOverlay() {
    CSpectrumOverlay& o = *overlay_;
    // The overlay keeps the calibration it was made with; only the units are the view's.
    const double L0 = TfLevelOffset(o.FullScale, o.MicInUse == 1, o.MicSensitivity, units_);
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        overlayBands_.LogAxis = axisType_ == kTfAxisSmoothing ? 1 : 0;
        overlayBands_.Init(b_, o.Fs, o.N);
        overlayBands_.ComputeDb(o.Power(), float(L0));
        return;
    }
    const float* power = o.Power();
    float* levels = o.Levels();
    levels[0] = 0;
    // The floor keeps log10 finite for the zero power values that an overlay file may hold.
    for (int j = 1; j < o.N / 2; ++j)
        levels[j] = float(L0 + 10 * std::log10(std::max(double(power[j]), 1e-30)));
}

bool TfViewModel::SetAsOverlay(const float* compDb) {
    if (!overlay_ || n_ < 4)
        return false;
    // The description below is written only once the spectrum has been taken over. It records the
    // acquisition in force now, so that later calibrations leave the overlay's levels alone.
    if (!overlay_->SetFromSpectrum(H_, n_, fs_, useComp_ ? compDb : nullptr))
        return false;
    overlay_->MicInUse = mic_;
    overlay_->MicSensitivity = sens_;
    overlay_->FullScale = cal_;
    overlay_->Reserved = overlay_->Df;
    overlay_->Source = OverlaySource();
    // Fills the overlay's levels or bands for the present axis; until then they would be those of
    // the former overlay.
    ComputeDisplayCurves();
    return true;
}

bool TfViewModel::DifferenceShown() const {
    // The rates are compared exactly: with equal N and Fs, bin i has the same frequency in both
    // spectra and Difference can subtract by index.
    return showDifference_ && overlay_ && overlay_->Exists() && ComparableSource(overlay_->Source) && overlay_->N == n_ &&
           overlay_->Fs == fs_;
}

// Valid only while DifferenceShown holds. The index is a band on the octave axes and a bin
// otherwise, and both terms are dB in the view's units.
double TfViewModel::Difference(int index) const {
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands)
        return double(bands_.Value(index)) - overlayBands_.Value(index);
    return double(mag_[index]) - overlay_->Levels()[index];
}

bool TfViewModel::AddFixedOverlay(float offsetDb, TargetFrMagArray& targets) const {
    if (axisType_ != kTfAxisSmoothing && axisType_ != kTfAxisBands)
        return false;
    const int count = bands_.Count();
    if (count < 4 || count > CBandAnalyzer::kMaxBands)
        return false;
    auto curve = std::make_unique<CTargetFrMag>();
    // The type ties the curve to its axis: 2 for smoothing, 3 for octave bands, as
    // TfGraphModel::TargetShown reads it.
    curve->Type = axisType_ == kTfAxisSmoothing ? 2 : 3;
    curve->Name = axisType_ == kTfAxisSmoothing ? "SmoothedFR" : "OctaveBand";
    curve->Count = count;
    curve->Flag = 1;
    curve->BandsPerOctave = b_;
    // Provisional: any value but 0 marks it as drawn with an overlay pen, and the legend replaces
    // it with the curve's own slot.
    curve->PenIndex = 1;
    curve->Freq.resize(std::size_t(count));
    curve->Mag.resize(std::size_t(count));
    curve->Extra.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        curve->Freq[std::size_t(i)] = bands_.Centre(i);
        // A copy of the levels as shown, compensation and units included; later blocks or unit
        // changes do not alter it.
        curve->Mag[std::size_t(i)] = offsetDb + bands_.Value(i);
    }
    targets.push_back(std::move(curve));
    return true;
}

// ---- vertical scale ----

float TfViewModel::GridStep() const {
    int decimals = 0, divisions = 0;
    return GetAxisDivision(range_, &decimals, &divisions);
}

int TfViewModel::GridDivisions() const {
    int decimals = 0, divisions = 0;
    GetAxisDivision(range_, &decimals, &divisions);
    return divisions;
}

const char* TfViewModel::YLabelFormat() const { return range_ < 2 ? "%6.2f" : "%6.1f"; }

float TfViewModel::FittedTop() const {
    const float s = GridStep();
    // Leaves the top alone while the peak lies within one grid step below it, so small changes do
    // not make the scale jump. With a step of 10 and a top of 20, a peak of 14 keeps 20, whereas a
    // peak of 5 brings the top down to 10.
    if (maxLevel_ < top_ && maxLevel_ >= top_ - s)
        return top_;
    return RoundUpToStep(maxLevel_, s);
}

void TfViewModel::FitTop() {
    float top = std::min(FittedTop(), kMaxTop);
    // Raises the top again if the bottom of the graph would fall below -kMaxTop.
    if (top - range_ < -kMaxTop)
        top = range_ - kMaxTop;
    top_ = top;
    Store(&FrViewSettings::MagnTop, top_);
}

void TfViewModel::ComputeAxisScale() {
    // The first captured block is the second the view receives: the cleared records at
    // creation were the first.
    if (refit_ || blocks_ == 2) {
        FitTop();
        refit_ = false;
    }
}

float TfViewModel::FirstGridLevel() const {
    const float s = GridStep();
    const float bottom = Bottom();
    // If the range is a whole number of steps, the grid starts at the bottom edge even when that
    // is no multiple of the step. Otherwise it starts at the first multiple above. The tolerance
    // of a hundredth of a step absorbs float rounding.
    if (std::fabs(range_ - GridDivisions() * s) < s / 100)
        return bottom;
    return RoundUpToStep(bottom, s);
}

// ---- steps ----

bool TfViewModel::StepGraphTop(int d) {
    const float u = std::max(GridStep(), 0.1f);
    float t;
    if (d > 0) {
        if (!(top_ < kMaxTop))
            return false;
        // Steps land on multiples of u: from 13 with u = 5, up gives 18 rounded to 20, and down
        // gives 8 rounded to 10.
        t = RoundUpToStep(top_ + u, u);
        // Rounding in float may return the old top; the extra step makes sure that a key press
        // moves it.
        if (!(t > top_))
            t += u;
        t = std::min(t, kMaxTop);
    } else {
        if (!(top_ - range_ > -kMaxTop))
            return false;
        t = RoundUpToStep(top_ - u, u);
        if (!(t < top_))
            t -= u;
        t = std::max(t, -kMaxTop);
    }
    top_ = t;
    Store(&FrViewSettings::MagnTop, top_);
    return true;
}

bool TfViewModel::StepGraphRange(int d) {
    float step = 0;
    const float r = d >= 0 ? GetPrevMagnitudeRange(range_, &step) : GetNextMagnitudeRange(range_, &step);
    // An unchanged range means the end of the available ranges; false then tells the caller that
    // nothing has changed.
    if (r < kMinRange || r > kMaxRange || r == range_)
        return false;
    range_ = r;
    // Realigns the top with the grid step of the new range.
    top_ = std::min(RoundUpToStep(top_, step), kMaxTop);
    Store(&FrViewSettings::MagnRange, range_);
    Store(&FrViewSettings::MagnTop, top_);
    return true;
}

bool TfViewModel::StepLowFrequency(int d) {
    if (axisType_ == kTfAxisLinear) {
        // A tenth of the span now shown, so the steps shrink as the view narrows. Here d <= 0
        // raises the lower limit and d > 0 lowers it.
        const float tenth = (high_ - low_) / 10;
        float f;
        if (d <= 0) {
            f = low_ + tenth;
            if (f > high_ - 1)
                return false;
        } else {
            f = std::max(low_ - tenth, kMinFrequency);
        }
        if (f == low_)
            return false;
        low_ = f; // a look on the linear axis only: not stored
        return true;
    }
    float f;
    if (d <= 0) {
        f = GetNextFrequencyLimit(low_);
        // The logarithmic scale always keeps at least one octave: with an upper limit of 1000 Hz
        // the lower one stops at 500.
        if (f > high_ / 2)
            return false;
    } else {
        f = GetPrevFrequencyLimit(low_);
    }
    if (f == low_)
        return false;
    low_ = f;
    Store(&FrViewSettings::LowFr, low_);
    return true;
}

bool TfViewModel::StepHighFrequency(int d) {
    if (axisType_ == kTfAxisLinear) {
        // Opposite steps do not cancel, because the span has changed in between: from 100 to 1100
        // Hz, up gives 1200, and the next step down takes 110 and gives 1090.
        const float tenth = (high_ - low_) / 10;
        float f;
        if (d <= 0) {
            f = high_ + tenth;
            if (f > kMaxFrequency)
                return false;
        } else {
            f = high_ - tenth;
            if (f < low_ + 1)
                return false;
        }
        if (f == high_)
            return false;
        high_ = f;
        return true;
    }
    float f;
    if (d <= 0) {
        f = GetNextFrequencyLimit(high_);
    } else {
        f = GetPrevFrequencyLimit(high_);
        // The octave rule of StepLowFrequency, seen from the upper limit.
        if (f < 2 * low_)
            return false;
    }
    if (f == high_)
        return false;
    high_ = f;
    Store(&FrViewSettings::HighFr, high_);
    return true;
}

// ---- setup ----

CtfGraphSetupValues TfViewModel::GraphSetupValues() const {
    // Positional initialisation: the order must match the fields of CtfGraphSetupValues, the upper
    // limit coming before the lower.
    return {high_, low_, top_, range_, axisType_, b_, units_, thickLines_, thickGrid_};
}

void TfViewModel::TakeGraphSetup(const CtfGraphSetupValues& v) {
    // A reversed or empty frequency span is ignored and the old limits stay, while the other
    // values are still taken.
    if (v.Low < v.High) {
        low_ = v.Low;
        high_ = v.High;
        Store(&FrViewSettings::LowFr, low_);
        Store(&FrViewSettings::HighFr, high_);
    }
    top_ = v.Top;
    range_ = std::clamp(v.Range, kMinRange, kMaxRange);
    Store(&FrViewSettings::MagnTop, top_);
    Store(&FrViewSettings::MagnRange, range_);
    SetAxisType(v.AxisType);
    SetSmoothing(v.Smoothing);
    SetUnits(v.Units);
    SetThickLines(v.ThickLines);
    SetThickGrid(v.ThickGrid);
}

// From one bin above DC to one bin below half the rate, within the limits of the axis. At 48000 Hz
// and 4096 points half the rate less one bin is 23988.3 Hz.
void TfViewModel::ViewAllLimits(float* low, float* high) const {
    *low = std::max(df_, kMinFrequency);
    *high = std::min(fs_ / 2 - df_, kMaxFrequency);
}

void TfViewModel::SetAxisType(int type) {
    axisType_ = std::clamp(type, 0, 3);
    Store(&FrViewSettings::AxisType, axisType_);
}

void TfViewModel::SetSmoothing(int b) {
    b_ = b;
    Store(&FrViewSettings::Smoothing, b_);
}

void TfViewModel::SetUnits(int units) {
    // The units index the names in UnitsText, so they are held to 0 to 2.
    units_ = std::clamp(units, 0, 2);
    Store(&FrViewSettings::PressureUnits, units_);
}

void TfViewModel::SetThickLines(int on) {
    thickLines_ = on;
    Store(&FrViewSettings::ThickLines, thickLines_);
}

void TfViewModel::SetThickGrid(int on) {
    thickGrid_ = on;
    Store(&FrViewSettings::ThickGrid, thickGrid_);
}

// ---- cursor ----

int TfViewModel::FirstShownBin() const { return std::max(int(low_ / df_), 1); }

int TfViewModel::EndShownBin() const {
    // The result is exclusive. At 48000 Hz, 4096 points and an upper limit of 20000 Hz, 20000 /
    // 11.71875 gives 1706, so the last bin drawn is 1705; without such a limit the end is n/2 - 2.
    if (fs_ / 2 - 2 * df_ > high_)
        return int(high_ / df_);
    return n_ / 2 - 2;
}

int TfViewModel::BinNear(double f) const {
    // The inner max keeps the bounds in order for n_ = 0, where std::clamp would otherwise get an
    // upper bound below its lower one.
    return std::clamp(int(std::lround(f / df_)), 1, std::max(n_ / 2 - 1, 1));
}

double TfViewModel::ClampLogFrequency(double f) const {
    f = std::clamp(f, double(df_), (n_ / 2 - 1) * double(df_));
    // The shown range is applied last and so wins over the range of the bins.
    return std::clamp(f, double(low_), double(high_));
}

void TfViewModel::PlaceCursor(double fBefore, double fAt, double fAfter) {
    if (n_ < 4)
        return;
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        bands_.FindBand(float(fAt));
        return;
    }
    const int m = n_ / 2;
    auto level = [this](int j) { return double(mag_[j]); };
    if (axisType_ == kTfAxisLinear) {
        linCursor_ = SnapToPeakBin(fBefore, fAt, fAfter, df_, m, level);
        return;
    }
    const int g = int(std::lround(ClampLogFrequency(fAt) / df_));
    // At the ends the cursor is set directly, without snapping, so that the first and the last bin
    // can always be reached.
    if (g <= 1)
        logCursor_ = 1;
    else if (g >= m - 1)
        logCursor_ = m - 1;
    else
        logCursor_ = SnapToPeakBin(fBefore, fAt, fAfter, df_, m, level);
}

void TfViewModel::MoveCursor(int dir) {
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        if (dir < 0)
            bands_.CursorPrev();
        else
            bands_.CursorNext();
        return;
    }
    // Each accepted move makes the next one longer by one bin: with keyStep_ at 1, a cursor at 100
    // goes to 101, 103 and 106.
    int& cursor = axisType_ == kTfAxisLinear ? linCursor_ : logCursor_;
    if (dir < 0) {
        // A step that would reach bin 0 or pass it is refused whole, not shortened, and the step
        // length stays as it is.
        if (keyStep_ >= cursor)
            return;
        cursor -= keyStep_;
    } else {
        if (cursor + keyStep_ >= n_ / 2 - 1)
            return;
        cursor += keyStep_;
    }
    ++keyStep_;
}

void TfViewModel::ClampCursor() {
    if (n_ < 4)
        return;
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands) {
        if (bands_.Count() == 0)
            return;
        const int c = bands_.Cursor();
        if (bands_.Centre(c) < low_)
            bands_.FindBand(low_);
        else if (bands_.Centre(c) > high_)
            bands_.FindBand(high_);
        return;
    }
    const int j0 = FirstShownBin();
    const int je = EndShownBin();
    int& cursor = axisType_ == kTfAxisLinear ? linCursor_ : logCursor_;
    // The lower bound is applied last, so the first shown bin wins when the range is narrower than
    // a bin.
    cursor = std::max(std::min(cursor, je - 1), j0);
    // FirstShownBin rounds down, so its bin can lie left of the axis: with df 10 and a lower limit
    // of 25 Hz it is bin 2 at 20 Hz, and the cursor moves on to bin 3.
    if (axisType_ == kTfAxisLog && cursor * df_ < low_)
        cursor = int(low_ / df_) + 1;
}

// On the octave axes this is a band index, not an FFT bin; CursorFrequency therefore takes those
// from the band centres.
int TfViewModel::CursorBin() const {
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands)
        return bands_.Cursor();
    return axisType_ == kTfAxisLinear ? linCursor_ : logCursor_;
}

double TfViewModel::CursorFrequency() const {
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands)
        return bands_.Count() > 0 ? bands_.Centre(bands_.Cursor()) : 0;
    return CursorBin() * double(df_);
}

// ---- texts ----

std::string TfViewModel::UnitsText() const {
    // Without a microphone the result is a plain voltage ratio, and the chosen pressure units do
    // not apply.
    if (!mic_)
        return "dB V/V";
    static const char* const names[] = {"dB re 20 uPa/V", "dB re 20 uPa/2.83V", "dB re 1 Pa/V"};
    // Clamped here as well, since the constructor takes the units from the record unchecked.
    return names[std::clamp(units_, 0, 2)];
}

std::string TfViewModel::Title() const {
    char text[160];
    if (axisType_ == kTfAxisSmoothing || axisType_ == kTfAxisBands)
        std::snprintf(text, sizeof text, "FR Magnitude (%s - 1/%d oct)", UnitsText().c_str(), b_);
    else
        std::snprintf(text, sizeof text, "FR Magnitude (%s)", UnitsText().c_str());
    return text;
}


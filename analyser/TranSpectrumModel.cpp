// analyser/TranSpectrumModel.cpp — levels, RMS, overlay, axes and cursor of the spectrum of a
// signal record.
#include "analyser/TranSpectrumModel.h"

#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"
#include "ui/FrequencyGraphModel.h"
#include "ui/PeakSnapCursor.h"
#include "analyser/GraphLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {


// Keeps the power spectrum of one record and derives from it what the window shows: levels in dB,
// RMS, overlay levels, cursor and captions. SetData takes the power, builds the compensated copy,
// then calculates the RMS and the curve. UpdateCurve fills either L_, one level per bin, or axis_,
// the smoothed points, depending on the axis type. Setters that affect levels therefore end with
// UpdateCurve, and the cursor, fit and export methods read its cached results. Settings are used
// from the working copy s_, not from the caller's record.
std::string Printf(const char* format, double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

TranSpectrumSource RecordSpectrumSource(const PirHeader& header, const PirAnalysisSettings& analysis) {
    TranSpectrumSource source;
    source.FftLength = analysis.FftLength;
    source.WindowType = analysis.SpectrumWindow;
    source.SampleRate = float(header.SampleRate);
    // Only input device 1 counts as a microphone, which later switches the RMS text from voltage
    // to sound pressure units.
    source.MicInUse = header.InputDevice == 1;
    source.MicSensitivity = header.Sensitivity;
    return source;
}

// One overlay is shared by all callers; it is created at the first call and lives until the
// program ends, so it outlasts any single model.
CSpectrumOverlay& RecordSpectrumOverlay() {
    static CSpectrumOverlay overlay;
    return overlay;
}

TranSpectrumModel::TranSpectrumModel(TranViewSettings* record) : s_(record ? *record : TranViewSettings{}), record_(record) {}

void TranSpectrumModel::SetData(const TranSpectrumSource& source, const float* power) {
    // A length that is not a power of two, such as 3000, becomes 0: no power is copied, and df_
    // falls back to 1 so that later divisions stay valid.
    n_ = IsPow2(source.FftLength) ? source.FftLength : 0;
    fs_ = source.SampleRate > 0 ? source.SampleRate : 48000.0f;
    df_ = n_ > 0 ? fs_ / float(n_) : 1.0f;
    windowType_ = source.WindowType;
    micInUse_ = source.MicInUse;
    micSensitivity_ = source.MicSensitivity;
    const int m = n_ / 2;
    // The extra element means index 0 exists even when m is 0, which the unconditional write to
    // Pc_[0] below relies on.
    P_.assign(std::size_t(m) + 1, 0.0f);
    Pc_.assign(std::size_t(m) + 1, 0.0f);
    L_.assign(std::size_t(m) + 1, -200.0f);
    if (power && m > 0)
        std::copy(power, power + m, P_.begin());
    // An empty compDb_ also serves as the sign that compensation is off, so old tables must go
    // before the new decision.
    compDb_.clear();
    compPower_.clear();
    if (comp_ && comp_->HasPoints() && m > 0) {
        compDb_.assign(std::size_t(m), 0.0f);
        compPower_.assign(std::size_t(m), 1.0f);
        comp_->MakeBinTables(compDb_.data(), compPower_.data(), n_, fs_);
    }
    // P_ stays uncompensated because UpdateCurve subtracts compDb_ itself; only the RMS reads Pc_.
    // Dividing P_ here as well would compensate the curve twice.
    Pc_[0] = compDb_.empty() ? P_[0] : 0.0f;
    for (int k = 1; k < m; ++k)
        Pc_[std::size_t(k)] = compDb_.empty() ? P_[std::size_t(k)] : P_[std::size_t(k)] / compPower_[std::size_t(k)];
    RecomputeRms();
    UpdateCurve();
    // Each axis type keeps its own cursor, and both survive a new record unless they lie beyond
    // its bins.
    if (linCursor_ >= m)
        linCursor_ = 0;
    if (logCursor_ >= m)
        logCursor_ = 0;
}

RtaCalibration TranSpectrumModel::Calibration() const {
    RtaCalibration c;
    c.SpectrumMode = s_.SpectrumMode;
    c.LevelUnits = s_.LevelUnits;
    c.SplUnits = s_.SplUnits;
    c.WindowType = windowType_;
    c.FullScale = kFullScale;
    c.MicInUse = micInUse_;
    c.MicSensitivity = micSensitivity_;
    c.Df = df_;
    return c;
}

double TranSpectrumModel::LevelOffset() const { return RtaLevelOffset(Calibration()); }

SpectrumAxisOptions TranSpectrumModel::AxisOptions() const {
    return {s_.FrAxisType, s_.Smoothing, s_.FilteredSmoothing, s_.SpectrumMode == 2};
}

// Compares the settings with those noted by the last UpdateCurve, so a change of axis type or
// smoothing made without a recalculation is noticed.
bool TranSpectrumModel::LevelsStale() const {
    return recompute_ || levelsAxisType_ != s_.FrAxisType || levelsB_ != s_.Smoothing;
}

void TranSpectrumModel::UpdateOverlayCurve() {
    if (overlay_)
        ComputeOverlayLevels(*overlay_, Calibration(), AxisOptions(), overlayAxis_);
}

void TranSpectrumModel::UpdateCurve() {
    // Noted before the spectrum check, so a model without a spectrum also counts as up to date.
    levelsAxisType_ = s_.FrAxisType;
    levelsB_ = s_.Smoothing;
    recompute_ = false;
    const int m = Bins();
    if (!HasSpectrum())
        return;
    const double l0 = LevelOffset();
    UpdateOverlayCurve();
    if (SmoothedAxis()) {
        // Takes the raw power together with comp_, which is passed only if SetData built tables
        // from it. L_ is not refreshed on this path, so a return to a bin axis needs another
        // UpdateCurve.
        ComputeAxisLevels(axis_, AxisOptions(), P_.data(), fs_, n_, l0, compDb_.empty() ? nullptr : comp_);
        const float* v = axis_.Values();
        if (axis_.Count() > 0) {
            maxLevel_ = *std::max_element(v, v + axis_.Count());
            minLevel_ = *std::min_element(v, v + axis_.Count());
        }
        return;
    }
    L_[0] = -200;
    for (int i = 1; i < m; ++i) {
        // A power of 0.001 gives -30 dB before the offset; a compensation of +2 dB makes that -32
        // dB.
        double level = 10.0 * std::log10(double(P_[std::size_t(i)])) + l0;
        if (!compDb_.empty())
            level -= compDb_[std::size_t(i)];
        L_[std::size_t(i)] = float(level);
    }
    // The search starts at bin 1, otherwise the placeholder of -200 in bin 0 would become the
    // minimum.
    maxLevel_ = *std::max_element(L_.begin() + 1, L_.begin() + m);
    minLevel_ = *std::min_element(L_.begin() + 1, L_.begin() + m);
}

// Depends on the compensated power and the weighting but not on the units, which FormatRmsText
// adds. A sum of zero gives -300 instead of the logarithm of zero.
void TranSpectrumModel::RecomputeRms() {
    const double sum = HasSpectrum() ? WeightedPowerSum(Pc_.data(), Bins(), df_, s_.Weighting) : 0.0;
    rms_ = sum > 0 ? 10.0 * std::log10(sum) : -300.0;
}

std::string TranSpectrumModel::FormatRmsText() const {
    double value = rms_ + 20.0 * std::log10(double(GetWindowCorrection(windowType_, 1)));
    const char* format = "RMS = %+6.1f dBFS%s";
    if (s_.SpectrumMode == 0) {
        value += 6.0;
    } else {
        // The unit's offset of a level without window or density terms.
        RtaCalibration unit = Calibration();
        // The window's correction was already added to value above, so the copy is set to window 0
        // to keep it from counting twice.
        unit.SpectrumMode = 1;
        unit.WindowType = 0;
        value += RtaLevelOffset(unit);
        if (micInUse_)
            format = s_.SplUnits == 1 ? "RMS = %+6.1f dB re 1Pa%s" : "RMS = %+6.1f dB re 20uPa%s";
        else
            format = s_.LevelUnits == 1 ? "RMS = %+6.1f dBu%s" : "RMS = %+6.1f dBV%s";
    }
    char text[96];
    std::snprintf(text, sizeof text, format, value, WeightingSuffix(s_.Weighting));
    return text;
}

void TranSpectrumModel::SetSpectrumMode(int mode) {
    // Clamping makes any index usable: -1 becomes 0 and 5 becomes 2. The mode changes the level
    // offset, so the spectrum and overlay levels must be redone, but rms_ stays valid.
    Store(&TranViewSettings::SpectrumMode, std::clamp(mode, 0, 2));
    UpdateCurve();
}

void TranSpectrumModel::SetLevelUnits(int units) {
    Store(&TranViewSettings::LevelUnits, std::clamp(units, 0, 1));
    UpdateCurve();
}

void TranSpectrumModel::SetSplUnits(int units) {
    Store(&TranViewSettings::SplUnits, std::clamp(units, 0, 1));
    UpdateCurve();
}

void TranSpectrumModel::SetAxisType(int type) {
    Store(&TranViewSettings::FrAxisType, std::clamp(type, 0, 3));
    UpdateCurve();
}

void TranSpectrumModel::SetBandsPerOctave(int b) {
    Store(&TranViewSettings::Smoothing, b);
    UpdateCurve();
}

// Line thickness affects no level, so unlike the setters above these two need no UpdateCurve.
void TranSpectrumModel::SetThickLines(int on) { Store(&TranViewSettings::ThickLines, on ? 1 : 0); }
void TranSpectrumModel::SetThickGrid(int on) { Store(&TranViewSettings::ThickGrid, on ? 1 : 0); }

// ---- overlay ----

bool TranSpectrumModel::SetAsOverlay() {
    if (!overlay_ || !HasSpectrum())
        return false;
    // Density mode takes correction kind 1, the same kind as the RMS text; the other modes take
    // kind 2.
    const float w = GetWindowCorrection(windowType_, s_.SpectrumMode == 2 ? 1 : 2);
    overlay_->FullScale = kFullScale;
    overlay_->MicSensitivity = micSensitivity_;
    overlay_->MicInUse = micInUse_;
    overlay_->Source = 1;
    // Raw power and the dB table go in separately, because Pc_ already contains the compensation.
    if (!overlay_->SetFromPowerSpectrum(P_.data(), n_, fs_, w, compDb_.empty() ? nullptr : compDb_.data()))
        return false;
    // Also calculates the new overlay's levels for the current units and axis.
    UpdateCurve();
    return true;
}

void TranSpectrumModel::DeleteOverlay() {
    // The pointer itself stays set, so SetAsOverlay can fill the object again and drawing code has
    // to ask Exists().
    if (overlay_)
        overlay_->Free();
}

// ---- axes ----

bool TranSpectrumModel::StepGraphTop(int dir) {
    float top = s_.Top;
    // The step works on a local copy, so a refused step leaves the setting untouched.
    if (!StepSpectrumTop(&top, s_.Range, dir))
        return false;
    Store(&TranViewSettings::Top, top);
    return true;
}

bool TranSpectrumModel::StepGraphRange(int dir) {
    float top = s_.Top;
    float range = s_.Range;
    if (!StepSpectrumRange(&top, &range, dir))
        return false;
    Store(&TranViewSettings::Range, range);
    // A range step may move the top as well, so both are stored together.
    Store(&TranViewSettings::Top, top);
    return true;
}

// On the linear axis the limits move by a tenth of the span and only for this window; on
// the logarithmic axes they follow the 1 .. 9 x 10^k list and are stored.
bool TranSpectrumModel::StepLowFrequency(int dir) {
    float low = s_.LowFr;
    const float high = s_.HighFr;
    if (s_.FrAxisType == 0) {
        // A positive dir widens the view downwards: limits of 2000 and 12000 Hz give a low limit
        // of 1000, while a negative dir gives 3000.
        const float tenth = (high - low) / 10;
        if (dir > 0) {
            low = std::max(low - tenth, kMinFrequency);
        } else {
            low += tenth;
            // At least 1 Hz must remain between the limits.
            if (low > high - 1)
                return false;
        }
        if (low == s_.LowFr)
            return false;
        s_.LowFr = low;
        return true;
    }
    if (!StepLogLowFrequency(&low, high, dir))
        return false;
    Store(&TranViewSettings::LowFr, low);
    return true;
}

bool TranSpectrumModel::StepHighFrequency(int dir) {
    const float low = s_.LowFr;
    float high = s_.HighFr;
    if (s_.FrAxisType == 0) {
        const float tenth = (high - low) / 10;
        // Here a positive dir lowers the limit: 2000 to 12000 Hz becomes 11000, otherwise 13000. A
        // step past kMaxFrequency is refused whole, whereas the low limit is clamped to its
        // minimum.
        high = dir > 0 ? high - tenth : high + tenth;
        if (high < low + 1 || high > kMaxFrequency || high == s_.HighFr)
            return false;
        s_.HighFr = high;
        return true;
    }
    if (!StepLogHighFrequency(low, &high, dir))
        return false;
    Store(&TranViewSettings::HighFr, high);
    return true;
}

void TranSpectrumModel::FitGraphTop() {
    Store(&TranViewSettings::Top, FittedSpectrumTop(s_.Top, s_.Range, maxLevel_, -kMaxTop));
}

float TranSpectrumModel::FitTopLevel() const {
    const float s = MakeLevelGrid(s_.Top, s_.Range).step;
    // A top less than or equal to one grid step above the maximum is kept. With a step of 10 and a
    // maximum of -23.4, a top of -20 stays, while a top of 0 becomes ceil(-2.34) * 10 = -20.
    if (s_.Top > maxLevel_ && maxLevel_ >= s_.Top - s)
        return s_.Top;
    // Adding 0.0f turns a negative zero, as from a maximum of -3 with a step of 10, into plain
    // zero.
    return float(std::ceil(maxLevel_ / s) * s) + 0.0f;
}

// ---- set-up ----

TranSetupValues TranSpectrumModel::SetupValues() const {
    // The limits come from the working copy, since linear-axis steps exist only there; weighting,
    // RMS and thickness come from the caller's record when there is one.
    const TranViewSettings& stored = record_ ? *record_ : s_;
    TranSetupValues v;
    v.Top = s_.Top;
    v.Range = s_.Range;
    v.High = s_.HighFr;
    v.Low = s_.LowFr;
    v.FilteredSmoothing = s_.FilteredSmoothing;
    v.Weighting = stored.Weighting;
    v.ShowRms = stored.ShowRms;
    v.ThickLines = stored.ThickLines;
    v.ThickGrid = stored.ThickGrid;
    return v;
}

void TranSpectrumModel::ViewAll(TranSetupValues* values) const {
    // Spans bin 1 to the last bin below half the sample rate: 48000 Hz and 4096 points give 11.72
    // to 23988.28 Hz before the fixed bounds. Nothing changes until ApplySetup receives the
    // values.
    values->Low = std::max(df_, kMinFrequency);
    values->High = std::min(fs_ / 2 - df_, kMaxFrequency);
}

void TranSpectrumModel::ApplySetup(const TranSetupValues& v) {
    Store(&TranViewSettings::Range, std::clamp(v.Range, kMinRange, kMaxRange));
    // Equal or reversed limits are dropped as a pair and the old ones stay; the other values still
    // apply.
    if (v.Low < v.High) {
        Store(&TranViewSettings::LowFr, v.Low);
        Store(&TranViewSettings::HighFr, v.High);
    }
    Store(&TranViewSettings::Top, std::clamp(v.Top, -kMaxTop, kMaxTop));
    Store(&TranViewSettings::FilteredSmoothing, v.FilteredSmoothing ? 1 : 0);
    Store(&TranViewSettings::Weighting, std::clamp(v.Weighting, 0, 3));
    Store(&TranViewSettings::ShowRms, v.ShowRms ? 1 : 0);
    SetThickLines(v.ThickLines);
    SetThickGrid(v.ThickGrid);
    UpdateCurve();
    // UpdateCurve leaves rms_ alone, so a new weighting needs this call.
    RecomputeRms();
}

// ---- cursor ----

int TranSpectrumModel::FirstDrawnBin() const { return std::max(1, int(std::floor(s_.LowFr / df_))); }

int TranSpectrumModel::LastDrawnBin() const {
    const int end = fs_ / 2 - 2 * df_ > s_.HighFr ? int(std::floor(s_.HighFr / df_)) : Bins() - 2;
    return std::min(end, Bins() - 2) - 1;
}

void TranSpectrumModel::ClampCursor() {
    if (!HasSpectrum())
        return;
    if (SmoothedAxis()) {
        if (axis_.Count() == 0)
            return;
        // The axis may now have fewer points than when its cursor was set.
        const int c = std::min(axis_.Cursor(), axis_.Count() - 1);
        if (axis_.Frequency(c) < s_.LowFr)
            axis_.FindPoint(s_.LowFr);
        else if (axis_.Frequency(c) > s_.HighFr)
            axis_.FindPoint(s_.HighFr);
        return;
    }
    int& cursor = s_.FrAxisType == 0 ? linCursor_ : logCursor_;
    const int first = FirstDrawnBin();
    // In a narrow view the last drawn bin can fall below the first, and std::clamp requires
    // ordered bounds.
    const int last = std::max(LastDrawnBin(), first);
    cursor = std::clamp(cursor, first, last);
    // The first drawn bin may lie left of the limit: with df_ 11.72 and a limit of 100 Hz, bin 8
    // is at 93.75 Hz, so the cursor moves to bin 9.
    if (cursor * df_ < s_.LowFr)
        cursor = std::min(int(std::floor(s_.LowFr / df_)) + 1, Bins() - 1);
}

void TranSpectrumModel::SnapTo(int bin) {
    if (s_.FrAxisType == 0)
        linCursor_ = bin;
    else
        logCursor_ = bin;
}

void TranSpectrumModel::SnapCursorLinear(double fBefore, double fAt, double fAfter) {
    if (!HasSpectrum())
        return;
    SnapTo(SnapToPeakBin(fBefore, fAt, fAfter, df_, Bins(), [this](int i) { return double(L_[std::size_t(i)]); }));
}

void TranSpectrumModel::SnapCursorLog(double logF, const std::function<double(int)>& frequencyOfPixel,
                                      const std::function<int(double)>& pixelOfFrequency) {
    if (!HasSpectrum())
        return;
    const int m = Bins();
    double f = std::pow(10.0, logF);
    f = std::max(f, double(df_));
    if (f >= m * double(df_))
        f = (m - 1) * double(df_);
    f = std::min(std::max(f, double(s_.LowFr)), double(s_.HighFr));
    const double bin = std::floor(f / df_ + 0.5);
    // The outermost bins are taken directly, without a peak search around them.
    if (bin <= 1 || bin >= m - 1) {
        SnapTo(bin <= 1 ? 1 : m - 1);
        return;
    }
    const int p = pixelOfFrequency(bin * df_);
    // The geometric mean is the midpoint between two pixels on a logarithmic axis: 1000 and 1010
    // Hz give about 1005 Hz.
    const double before = std::sqrt(frequencyOfPixel(p - 1) * frequencyOfPixel(p));
    const double after = std::sqrt(frequencyOfPixel(p) * frequencyOfPixel(p + 1));
    SnapTo(SnapToPeakBin(before, bin * df_, after, df_, m, [this](int i) { return double(L_[std::size_t(i)]); }));
}

void TranSpectrumModel::PlaceCursorAtFrequency(double f) {
    if (axis_.Count() > 0)
        axis_.FindPoint(float(f));
}

void TranSpectrumModel::MoveCursor(int dir) {
    if (SmoothedAxis()) {
        if (dir < 0)
            axis_.CursorPrev();
        else
            axis_.CursorNext();
        return;
    }
    int& cursor = s_.FrAxisType == 0 ? linCursor_ : logCursor_;
    // The step grows with each move: with keyStep_ at 1, bin 100 goes to 101, 103 and 106. A step
    // that would reach bin 0 or the last bin is refused, not shortened.
    if (dir < 0 && cursor > keyStep_) {
        cursor -= keyStep_;
        ++keyStep_;
    } else if (dir > 0 && cursor < Bins() - keyStep_ - 1) {
        cursor += keyStep_;
        ++keyStep_;
    }
}

// On a smoothed axis the result is a point index, not an FFT bin, so it must not be multiplied by
// df_; CursorFrequency handles that case first.
int TranSpectrumModel::CursorBin() const {
    if (SmoothedAxis())
        return axis_.Cursor();
    return s_.FrAxisType == 0 ? linCursor_ : logCursor_;
}

double TranSpectrumModel::CursorFrequency() const {
    if (SmoothedAxis())
        return axis_.Count() > 0 ? axis_.Frequency(std::min(axis_.Cursor(), axis_.Count() - 1)) : 0.0;
    return CursorBin() * double(df_);
}

std::string TranSpectrumModel::CursorText() const {
    if (!HasSpectrum())
        return {};
    if (SmoothedAxis()) {
        if (axis_.Count() == 0)
            return {};
        const int c = std::min(axis_.Cursor(), axis_.Count() - 1);
        return Printf("Cursor: %8.2f Hz, %.2f dB", axis_.Frequency(c), axis_.Value(c));
    }
    const int bin = std::clamp(CursorBin(), 0, Bins() - 1);
    return Printf("Cursor: %7.1f Hz, %.2f dB", bin * double(df_), L_[std::size_t(bin)]);
}

std::string TranSpectrumModel::YCaption() const {
    std::string text = s_.SpectrumMode == 2 ? "Spectral density (" : "Spectrum magnitude (";
    text += RtaUnitName(Calibration());
    if (s_.SpectrumMode == 2)
        text += "/sqrt(Hz)";
    if (SmoothedAxis()) {
        char part[32];
        std::snprintf(part, sizeof part, " - 1/%d oct", s_.Smoothing);
        text += part;
    }
    return text + ")";
}

std::string TranSpectrumModel::WindowLabel() const {
    static const char* const kNames[8] = {"W:Uniform", "W:Hanning", "W:Blackman3", "W:Blackman4",
                                          "W:Kaiser5", "W:Kaiser7", "W:FlatTop",   "W:Exponential"};
    // The table is indexed by window type, so its order matters; a number outside 0 to 7 is shown
    // as the first name.
    return windowType_ >= 0 && windowType_ < 8 ? kNames[windowType_] : "W:Uniform";
}

SpectrumCurveExport TranSpectrumModel::ExportCurve() const {
    // Hands out pointers into axis_ and L_, so the result must be used before the model changes or
    // is destroyed.
    return {s_.FrAxisType, s_.Smoothing, &axis_, Bins(), fs_, df_, L_.data()};
}

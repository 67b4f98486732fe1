// analyser/RtaModel.cpp — averaging, levels, scaling and cursor of the spectrum analyser.
#include "analyser/RtaModel.h"

#include "analyser/SpectrumScale.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"
#include "ui/AxisHelpers.h"
#include "ui/FrequencyGraphModel.h"
#include "ui/PeakSnapCursor.h"
#include "analyser/GraphLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Passed to each power spectrum call of TakeBlock; 1e-24 corresponds to -240 dB before the level
// offset.
constexpr float kPowerFloor = 1e-24f;

}  // namespace

// Works directly on the caller's record: the delegated constructor first points s_ at default
// settings, then the body redirects it. The record must outlive the model, and changes to the
// settings land in it at once.
RtaModel::RtaModel(RtaViewSettings* record, const AnalyzerSettings& analyzer, float* P, float* Pc, float* L)
    : RtaModel(RtaViewSettings{}, analyzer, P, Pc, L) {
    s_ = record;
    record_ = record;
}

// Works on a private copy of the settings. s_ points into this object, so a memberwise copy of the
// model would go on reading the original's settings. P, Pc and L are used in place and need room
// for N/2 values each.
RtaModel::RtaModel(const RtaViewSettings& settings, const AnalyzerSettings& analyzer, float* P, float* Pc, float* L)
    : own_(settings), s_(&own_), P_(P), Pc_(Pc), L_(L) {
    windowType_ = analyzer.WindowType;
    averagingType_ = analyzer.AveragingType;
    rightChannel_ = analyzer.InputChannel == 1;
    showDifference_ = analyzer.AnalyserDisplayField != 0;
}

// The per-bin arrays are used only when both are given; the curve, which serves the
// fractional-octave axes, depends on `use` alone.
void RtaModel::SetCompensation(int use, const float* compDb, const float* compPower, CFrCompData* curve) {
    useComp_ = use && compDb && compPower;
    compDb_ = compDb;
    compPower_ = compPower;
    compCurve_ = use ? curve : nullptr;
}

void RtaModel::SetAcquisition(int n, float fs, int windowType, int averagingType) {
    n_ = n;
    fs_ = fs;
    // Bin spacing, for example 48000 / 4096 = 11.71875 Hz. Without a length it becomes 1, so that
    // later divisions by df_ stay defined.
    df_ = n > 0 ? fs / float(n) : 1.0f;
    windowType_ = windowType;
    averagingType_ = averagingType;
    // Must follow the update of n_ and df_, from which the cursor range is worked out.
    PlaceCursorsOnAxis();
}

// A cursor not placed yet (bin 0 lies below every axis) or beyond the bins of this length
// starts on the first bin the axis shows, so that the cursor and its read-out name a frequency
// the graph shows.
void RtaModel::PlaceCursorsOnAxis() {
    // Usable cursor bins are 1 to m - 2. The limit of four keeps that range non-empty, which
    // std::clamp needs.
    const int m = n_ / 2;
    if (m < 4)
        return;
    // (A bin a rounding below the axis's edge lies on it.)
    const int onAxis = std::clamp(int(std::ceil(LowFr() * (1 - 1e-5f) / df_)), 1, m - 2);
    // Both cursors are checked, not just the one in use, so that a change between the linear and
    // logarithmic axes finds a valid bin.
    for (int* cursor : {&linCursor_, &logCursor_})
        if (*cursor < 1 || *cursor > m - 2)
            *cursor = onAxis;
}

// k_ is reset at once so that the label drops to 0; restart_ stays set until the next TakeBlock.
void RtaModel::RestartAveraging() {
    restart_ = true;
    k_ = 1;
}

// Takes over the document's acquisition settings on each call, but averages only when a new block
// is flagged. True means that levels and read-outs were renewed.
bool RtaModel::TakeBlock(RtaDocData& doc, const AnalyzerSettings& analyzer) {
    const float fs = float(doc.Params.SampleRate);
    // Compares with the previous acquisition, so it must come before SetAcquisition overwrites it.
    // Blocks of another length or rate cannot share one average.
    if (restart_ || analyzer.AveragingType != averagingType_ || analyzer.FftLength != n_ || fs != fs_) {
        k_ = 1;
        restart_ = false;
    }
    SetAcquisition(analyzer.FftLength, fs, analyzer.WindowType, analyzer.AveragingType);
    // Kept as a pointer into the document, which must stay alive while read-outs are computed.
    gen_ = &doc.GenSettings;

    const AnalyzerParams& p = doc.Params;
    micInUse_ = p.UseMic && p.InputChannel == p.MicChannel;
    micSensitivity_ = p.Sensitivity;
    rightChannel_ = p.InputChannel == 1;
    const float* record = rightChannel_ ? doc.RightRecord : doc.LeftRecord;
    // Refers the full scale to the point before the external gain: 2.0 with a gain of 10 becomes
    // 0.2.
    fullScale_ = rightChannel_ ? p.InFullScaleR / p.ExtGainR : p.InFullScaleL / p.ExtGainL;

    if (!doc.NewBlockFlag || !record || n_ < 4)
        return false;
    ++blocks_;
    switch (averagingType_) {
    case 1:
        // k_ is the number of the block being added, counted from 1, and moves on afterwards.
        AveragePowerSpectrum(k_, n_, record, P_, kPowerFloor);
        ++k_;
        break;
    case 2:
        // The first block replaces whatever P_ held. Setting k_ to 8 only marks that as done:
        // later calls pass a fixed 8, so the weighting does not change as blocks arrive.
        if (k_ == 1) {
            PowerSpectrum(n_, record, P_, kPowerFloor);
            k_ = 8;
        } else {
            AveragePowerSpectrum(8, n_, record, P_, kPowerFloor);
        }
        break;
    case 3:
        PeakHoldPowerSpectrum(k_, n_, record, P_, kPowerFloor);
        ++k_;
        break;
    default:
        PowerSpectrum(n_, record, P_, kPowerFloor);
        break;
    }
    const int m = n_ / 2;
    // Pc_ gets the compensated power for the read-outs while P_ stays raw. Compensating P_ itself
    // would correct the levels twice, since ComputeLevels subtracts compDb_, and would spoil the
    // running average.
    for (int i = 0; i < m; ++i)
        Pc_[i] = useComp_ ? P_[i] / compPower_[i] : P_[i];

    ComputeLevels();
    ComputeReadouts();
    // Marks the block as used; otherwise the next call would average the same record again.
    doc.NewBlockFlag = 0;
    return true;
}

// Derives the displayed levels from the stored power, without needing a new block. The axis type
// and smoothing used are noted first, for LevelsStale to compare.
void RtaModel::ComputeLevels() {
    levelsAxisType_ = s_->FrAxisType;
    levelsB_ = s_->Smoothing;
    recomputeLevels_ = false;
    const int m = n_ / 2;
    if (m < 2)
        return;
    const double l0 = LevelOffset();
    // The overlay follows the same calibration and axis options, so it is renewed along with the
    // spectrum and the two stay comparable.
    ComputeOverlayLevels();
    if (s_->FrAxisType == 2 || s_->FrAxisType == 3) {
        // On the fractional-octave axes the points are filled from the raw power and the
        // compensation curve; L_ is not updated on this path.
        maxLevel_ = ComputeAxisLevels(axis_, AxisOptions(), P_, fs_, n_, l0, compCurve_);
        return;
    }
    double top = -1e30;
    // A placeholder for bin 0, which the loop skips, so it does not count towards the maximum.
    L_[0] = -200;
    for (int i = 1; i < m; ++i) {
        // An exponential mean that a long silence decayed to zero reads as the smallest power
        // it held on the way, not as an infinite level in the cursor line and the exports.
        const double power = std::max(double(P_[i]), double(std::numeric_limits<float>::min()));
        float level = float(l0 + 10.0 * std::log10(power));
        // With l0 = 0 a power of 0.001 reads -30 dB, and a compensation of 2 dB makes it -32.
        // Levels at or beyond 200 dB either way are left uncorrected.
        if (useComp_ && level > -200 && level < 200)
            level -= compDb_[i];
        L_[i] = level;
        top = std::max(top, double(level));
    }
    // FittedTop works from this maximum.
    maxLevel_ = top;
}

void RtaModel::ComputeOverlayLevels() {
    // The leading :: picks the free function; the member of the same name would otherwise hide it.
    if (overlay_)
        ::ComputeOverlayLevels(*overlay_, Calibration(), AxisOptions(), overlayAxis_);
}

SpectrumAxisOptions RtaModel::AxisOptions() const {
    return {s_->FrAxisType, s_->Smoothing, s_->FilteredSmoothing, s_->SpectrumMode == 2};
}

// Stores the raw power spectrum, its compensation and the input calibration of this moment as the
// overlay. False when there is no overlay object, too short a length or the overlay refuses the
// data.
bool RtaModel::SetAsOverlay() {
    if (!overlay_ || n_ < 4)
        return false;
    const float w = GetWindowCorrection(windowType_, s_->SpectrumMode == 2 ? 1 : 2);
    overlay_->FullScale = fullScale_;
    overlay_->MicSensitivity = micSensitivity_;
    overlay_->MicInUse = micInUse_;
    overlay_->Source = 1;
    if (!overlay_->SetFromPowerSpectrum(P_, n_, fs_, w, useComp_ ? compDb_ : nullptr))
        return false;
    // Fills the overlay's levels and axis for the new data, which the curves and Difference read.
    ComputeLevels();
    return true;
}

bool RtaModel::DifferenceShown() const {
    return showDifference_ && overlay_ && overlay_->Matches(n_, fs_);
}

// Spectrum minus overlay: -20 dB over -26 dB gives 6. Call it only while DifferenceShown is true,
// as overlay_ is not checked here; the index is a bin or an axis point, depending on the axis
// type.
double RtaModel::Difference(int index) const {
    if (s_->FrAxisType >= 2)
        return double(axis_.Value(index)) - overlayAxis_.Value(index);
    return double(L_[index]) - overlay_->Levels()[index];
}

void RtaModel::ComputeReadouts() {
    if (n_ < 4)
        return;
    // Stands in until TakeBlock has supplied the document's generator settings; built once, on
    // first use.
    static const GeneratorSettings kNoGenerator = [] {
        GeneratorSettings g;
        g.SpectrumGenType = 0;
        return g;
    }();
    ComputeRtaReadouts(Pc_, n_ / 2, df_, ReadoutOptions(), gen_ ? *gen_ : kNoGenerator, &readouts_);
}

// True when the levels were made for another axis type or smoothing than the settings now ask for,
// or when a recomputation is pending.
bool RtaModel::LevelsStale() const {
    return recomputeLevels_ || levelsAxisType_ != s_->FrAxisType || levelsB_ != s_->Smoothing;
}

RtaCalibration RtaModel::Calibration() const {
    RtaCalibration c;
    c.SpectrumMode = s_->SpectrumMode;
    c.LevelUnits = s_->LevelUnits;
    c.SplUnits = s_->SplUnits;
    c.WindowType = windowType_;
    c.FullScale = fullScale_;
    c.MicInUse = micInUse_;
    c.MicSensitivity = micSensitivity_;
    c.Df = df_;
    return c;
}

RtaReadoutOptions RtaModel::ReadoutOptions() const {
    RtaReadoutOptions o;
    o.Weighting = s_->Weighting;
    o.ShowRms = s_->ShowRms;
    o.ShowThd = s_->ShowThd;
    o.ShowThdN = s_->ShowThdN;
    o.ShowImd = s_->ShowImd;
    o.ShowLowOrderImd = s_->ShowLowOrderImd;
    o.ShowMultitoneDist = s_->ShowMultitoneDist;
    o.NormalizeThdFullPower = s_->NormalizeThdFullPower;
    o.FrWeightedDist = s_->FrWeightedDist;
    o.ThdnLowFr = s_->ThdnLowFr;
    return o;
}

void RtaModel::TakeGraphSetup(const RtaGraphSetupValues& v) {
    ApplyGraphSetup(v, s_);
    // When the model shows a private copy, the linked record is updated as well; with shared
    // settings one call does both.
    if (record_ && record_ != s_)
        ApplyGraphSetup(v, record_);
    // A valid new range replaces a temporary one left by stepping the linear axis.
    if (v.Low < v.High)
        unstoredPair_.reset();
}

void RtaModel::TakeScale(const RtaScaleValues& v, bool update) {
    // Must compare before ApplyScale overwrites the old mode. A change of mode can shift the
    // levels, so the top is asked to be fitted again.
    if (update && v.SpectrumMode != s_->SpectrumMode)
        ++fitTopRequests_;
    ApplyScale(v, s_);
    if (record_ && record_ != s_)
        ApplyScale(v, record_);
    RequestLevels();
    // Recomputes from the power already held, so a new scale shows without waiting for a block.
    if (n_ >= 4) {
        ComputeLevels();
        ComputeReadouts();
    }
}

// Clears the whole count, so several mode changes before this call lead to a single fit.
bool RtaModel::TakeFitTopRequest() {
    if (fitTopRequests_ == 0)
        return false;
    fitTopRequests_ = 0;
    return true;
}

// ---- graph scaling ----

// The level grid is the family's (MakeLevelGrid); the analyser steps its top by it.
float RtaModel::GridStep() const { return MakeLevelGrid(s_->Top, s_->Range).step; }
// The step, divisions, label format and start are worked out from the same top and range, so they
// agree with one another.
int RtaModel::GridDivisions() const { return MakeLevelGrid(s_->Top, s_->Range).divisions; }
const char* RtaModel::YLabelFormat() const { return MakeLevelGrid(s_->Top, s_->Range).format; }
float RtaModel::GridStart() const { return MakeLevelGrid(s_->Top, s_->Range).start; }

float RtaModel::FittedTop(bool paintTime) const {
    return FittedSpectrumTop(s_->Top, s_->Range, maxLevel_, paintTime ? -220.0f : -200.0f);
}

void RtaModel::FitTop(bool paintTime) { Store(&RtaViewSettings::Top, FittedTop(paintTime)); }

// Steps a local copy, so a refused step leaves the settings untouched.
bool RtaModel::StepGraphTop(int dir) {
    float top = s_->Top;
    if (!StepSpectrumTop(&top, s_->Range, dir))
        return false;
    Store(&RtaViewSettings::Top, top);
    return true;
}

bool RtaModel::StepGraphRange(int dir) {
    float top = s_->Top;
    float range = s_->Range;
    if (!StepSpectrumRange(&top, &range, dir))
        return false;
    Store(&RtaViewSettings::Range, range);
    // A range step may move the top too, so both are stored.
    Store(&RtaViewSettings::Top, top);
    return true;
}

// Stored pairs go into the settings and drop a temporary pair; unstored ones change only what the
// model shows.
void RtaModel::SetShownPair(float low, float high, bool stored) {
    if (stored) {
        unstoredPair_.reset();
        Store(&RtaViewSettings::LowFr, low);
        Store(&RtaViewSettings::HighFr, high);
    } else if (s_ != record_) {
        s_->LowFr = low; // a copy of the model's own: what it shows
        s_->HighFr = high;
    } else {
        // The settings are the shared record here, so the temporary pair is held beside them and
        // the record keeps its own range.
        unstoredPair_ = FrequencyPair{low, high};
    }
}

bool RtaModel::StepLowFrequency(int dir) {
    float low = LowFr();
    const float high = HighFr();
    if (s_->FrAxisType == 0) {
        // Moves by a tenth of the shown span: with 1000 to 11000 Hz, dir > 0 asks for 0 Hz, which
        // is then raised to kMinFrequency, and otherwise low becomes 2000 Hz.
        const float tenth = (high - low) / 10;
        low = dir > 0 ? low - tenth : low + tenth;
        // Stopping at high - 1 keeps the span at least 1 Hz wide.
        low = std::min(std::max(low, kMinFrequency), high - 1);
        if (low == LowFr() || low < kMinFrequency)
            return false;
        SetShownPair(low, high, false);
        return true;
    }
    if (!StepLogLowFrequency(&low, high, dir))
        return false;
    // Logarithmic steps are stored in the settings, unlike the linear ones above.
    SetShownPair(low, high, true);
    return true;
}

bool RtaModel::StepHighFrequency(int dir) {
    const float low = LowFr();
    float high = HighFr();
    if (s_->FrAxisType == 0) {
        const float tenth = (high - low) / 10;
        high = dir > 0 ? high - tenth : high + tenth;
        // A step beyond the maximum is refused outright, not shortened to reach it as the low
        // limit is.
        if (high > kMaxFrequency)
            return false;
        high = std::max(high, low + 1);
        if (high == HighFr())
            return false;
        SetShownPair(low, high, false);
        return true;
    }
    if (!StepLogHighFrequency(low, &high, dir))
        return false;
    SetShownPair(low, high, true);
    return true;
}

// ---- captions and read-outs ----

std::string RtaModel::YCaption() const {
    // In density mode with 1/3-octave bands the text ends in "/sqrt(Hz) - 1/3 oct)" after the
    // unit.
    const RtaCalibration c = Calibration();
    std::string text = s_->SpectrumMode == 2 ? "Spectral density (" : "Spectrum magnitude (";
    text += RtaUnitName(c);
    if (s_->SpectrumMode == 2)
        text += "/sqrt(Hz)";
    if (s_->FrAxisType == 2 || s_->FrAxisType == 3) {
        char part[32];
        std::snprintf(part, sizeof part, " - 1/%d oct", s_->Smoothing);
        text += part;
    }
    return text + ")";
}

std::string RtaModel::AveragingLabel() const {
    // The exponential mean has no count to show, as k_ stays at 8 after its first block.
    if (averagingType_ == 2)
        return rightChannel_ ? "Right Avg:Exp" : "Left  Avg:Exp";
    char text[48];
    // k_ is the number of the next block, so after three blocks it is 4 and the label shows 3.
    std::snprintf(text, sizeof text, rightChannel_ ? "Right  Avg:%d" : "Left  Avg:%d", k_ - 1);
    return text;
}

std::string RtaModel::RmsText() const {
    return FormatRmsText(readouts_.RmsPowerLevel, Calibration(), s_->Weighting);
}

std::vector<std::string> RtaModel::ReadoutLine(const GeneratorSettings& gen) const {
    // Before the first block there is nothing measured to show.
    if (blocks_ == 0)
        return {};
    return RtaReadoutLine(readouts_, RmsText(), ReadoutOptions(), gen);
}

// ---- cursor ----

int RtaModel::FirstShownBin() const {
    // Rounds down so that the curve starts at or before the left edge: 20 Hz with df_ 11.71875
    // gives bin 1. Bin 0 is never shown.
    return std::max(1, int(std::floor(LowFr() / df_)));
}

int RtaModel::LastShownBin() const {
    const int m = n_ / 2;
    // A limit within two bins of half the sampling rate shows everything up to m - 2.
    if (HighFr() > fs_ / 2 - 2 * df_)
        return m - 2;
    // The last bin below the high limit.
    int last = int(std::ceil(HighFr() / df_)) - 1;
    return std::min(last, m - 2);
}

// Searches L_, so it is meant for the linear and logarithmic axes, and moves only the cursor of
// the one in use.
void RtaModel::SnapCursor(float fBefore, float fAt, float fAfter) {
    const int best = SnapToPeakBin(fBefore, fAt, fAfter, df_, n_ / 2, [this](int i) { return double(L_[i]); });
    if (s_->FrAxisType == 0)
        linCursor_ = best;
    else
        logCursor_ = best;
}

float RtaModel::ClampLogFrequency(double logF) const {
    double f = std::pow(10.0, logF);
    // Limits to the bins first and the shown range second, so the shown range wins where the two
    // disagree.
    f = std::min(std::max(f, double(df_)), double((n_ / 2 - 1) * df_));
    f = std::min(std::max(f, double(LowFr())), double(HighFr()));
    return float(f);
}

bool RtaModel::PlaceCursorAtFrequency(float f) {
    // The axis snaps a frequency beyond its last point to that point; a click there is
    // outside every point and leaves the cursor.
    if (axis_.Count() == 0 || f > axis_.Frequency(axis_.Count() - 1))
        return false;
    return axis_.FindPoint(f) >= 0;
}

void RtaModel::MoveCursor(int dir) {
    if (s_->FrAxisType >= 2) {
        if (dir < 0)
            axis_.CursorPrev();
        else
            axis_.CursorNext();
        return;
    }
    int& cursor = s_->FrAxisType == 0 ? linCursor_ : logCursor_;
    // The step grows with each call: from a keyStep_ of 1, three calls move 1, 2 and 3 bins, 6 in
    // all. A move past either end is dropped, not shortened, though the step still grows.
    const int moved = cursor + (dir < 0 ? -keyStep_ : keyStep_);
    ++keyStep_;
    if (moved >= 1 && moved <= n_ / 2 - 2)
        cursor = moved;
}

// On the fractional-octave axes this is a point index, not a DFT bin, so it must not be multiplied
// by df_ there.
int RtaModel::CursorBin() const {
    if (s_->FrAxisType >= 2)
        return axis_.Cursor();
    return s_->FrAxisType == 0 ? linCursor_ : logCursor_;
}

std::string RtaModel::CursorText() const {
    char text[96];
    // Before the first block the cursor names its frequency only: there is no level yet.
    if (blocks_ == 0) {
        double f = CursorBin() * double(df_);
        if (s_->FrAxisType >= 2) {
            if (axis_.Cursor() >= axis_.Count())
                return "";
            f = axis_.Frequency(axis_.Cursor());
        }
        std::snprintf(text, sizeof text, s_->FrAxisType >= 2 ? "Cursor: %8.2f Hz" : "Cursor: %.2f Hz", f);
        return text;
    }
    if (s_->FrAxisType >= 2) {
        const int c = axis_.Cursor();
        // The axis may be empty or have fewer points than the cursor expects; there is then
        // nothing to name.
        if (c >= axis_.Count())
            return "";
        std::snprintf(text, sizeof text, "Cursor: %8.2f Hz, %.2f dB", axis_.Frequency(c), axis_.Value(c));
        std::string line = text;
        // The overlay's axis can have fewer points than the spectrum's, so the index is checked
        // before Difference reads it.
        if (DifferenceShown() && c < overlayAxis_.Count()) {
            std::snprintf(text, sizeof text, ",  Diff=%.2f", Difference(c));
            line += text;
        }
        return line;
    }
    // Keeps the level lookup off bin 0, which holds only the placeholder.
    const int c = std::max(CursorBin(), 1);
    std::snprintf(text, sizeof text, "Cursor: %.2f Hz, %.2f dB", CursorBin() * df_, L_[c]);
    std::string line = text;
    if (DifferenceShown()) {
        std::snprintf(text, sizeof text, s_->FrAxisType == 0 ? ",  Diff=%.2f dB" : ",  Diff=%.2f", Difference(c));
        line += text;
    }
    return line;
}

// spl/OctaveSplGraphModel.cpp — the octave SPL graph's numbers.
#include "spl/OctaveSplGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "platform/CLocaleText.h"
#include "spl/NoiseRatingTables.h"
#include "spl/NoiseRatings.h"

#include <functional>

namespace {

// Turns the attached record, the shown overlays and the chosen noise rating into line segments and
// label positions for the graph. Attach must supply a record before Strokes or ReadoutTexts return
// anything, while RatingCurves depends only on the scheme and the current layout. The scheme also
// decides how the spectrum is drawn.
constexpr double kRatingCentres[kRatingBands] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000};

}  // namespace

// The level axis is bound to the addresses of the settings' own fields. The NCB table has to be
// interpolated before RatingCurves reads its rows, which is why it is done here.
OctaveSplGraphModel::OctaveSplGraphModel() {
    OctSplSettings* settings = GetOctSplSettings();
    BindLevelAxis(&settings->MagnTop, &settings->MagnRange);
    fitMinimumSpread_ = 0;
    scheme_ = settings->NoiseRatingType;
    InterpolateNcbTable();
}

// Only the pointers are kept, so the record and the overlays must outlive their use here or be
// replaced by another Attach. The band frequencies are taken at this moment: a record whose bands
// change needs attaching again. A null record leaves the bands and the series as they were, and
// Strokes then returns nothing.
void OctaveSplGraphModel::Attach(const COctaveSplData* record, const COverlaySet<COctaveSplData>* overlays) {
    record_ = record;
    overlays_ = overlays;
    if (!record)
        return;
    SetBands(std::vector<double>(record->bandFreq, record->bandFreq + record->bandCount), 1, 16, 20000);
    // Fit looks at the record alone.
    SetSeries({{record->bandLevel, &always_, {GraphPenRef::Plot1, 0}}});
}

std::vector<std::string> OctaveSplGraphModel::ReadoutTexts() const {
    if (!record_ || BandCount() == 0)
        return {};
    const int band = CursorBand();
    return {CFormat("Cursor: %7.1f Hz, %.2f %s", record_->bandFreq[band], record_->bandLevel[band], "dB")};
}

// Without a rating each band is drawn as a step. With one, the levels are joined point to point
// like the rating curves, so the two can be compared directly. The array must hold at least
// BandCount() levels.
std::vector<IntSegment> OctaveSplGraphModel::Spectrum(const double* levels) const {
    auto centre = [this](int b) { return centres_[std::size_t(b)]; };
    auto level = [levels](int b) { return levels[b]; };
    if (scheme_ == kRatingNone)
        return BandStaircase(BandCount(), centre, level, 1);
    return PointCurve(BandCount(), centre, level);
}

// The record comes first and the shown overlays after it. An overlay with another band count is
// skipped, because Spectrum would read its levels against this record's centres.
std::vector<GraphStroke> OctaveSplGraphModel::Strokes() const {
    std::vector<GraphStroke> strokes;
    if (!record_)
        return strokes;
    strokes.push_back({{GraphPenRef::Plot1, 0}, Spectrum(record_->bandLevel), {}});
    if (overlays_)
        for (const COctaveSplData* o : overlays_->Shown())
            if (o->bandCount == BandCount())
                strokes.push_back({{GraphPenRef::Overlay, o->colorIndex}, Spectrum(o->bandLevel), {}});
    return strokes;
}

std::vector<RatingCurve> OctaveSplGraphModel::RatingCurves(int labelHeight) const {
    // Describes one set of curves, so that a single loop below can draw every scheme. The band
    // passed to value always counts from 31.5 Hz, even if the set starts later.
    struct Family {
        int rows;
        int firstBand;  // of the nine rating bands
        std::function<double(int row, int band)> value;
        std::function<std::string(int row)> label;
    };
    Family family{0, 0, {}, {}};
    switch (scheme_) {
    case kRatingNR:
        family = {kNrGraphRows, 0, [](int r, int b) { return double(NrGraphCurves[r][b]); },
                  [](int r) { return CFormat("NR%d", 10 * r); }};
        break;
    case kRatingNC:
        // The NC table has no 31.5 Hz column, so the curves start at band 1 and the column index
        // is shifted: band 1 (63 Hz) reads column 0.
        family = {kNcRows, 1, [](int r, int b) { return double(NcCurves[r][b - 1]); },
                  [](int r) { return CFormat("NC%d", 15 + 5 * r); }};
        break;
    case kRatingPNC:
        family = {kPncRows, 0, [](int r, int b) { return double(PncCurves[r][b]); },
                  [](int r) { return CFormat("PNC%d", 15 + 5 * r); }};
        break;
    case kRatingRC:
        // RC curves are straight lines falling 5 dB per octave, and they equal their own number at
        // 1000 Hz. For RC35 (r = 2) the level is 60 at 31.5 Hz, 35 at 1000 Hz (b = 5) and 20 at
        // 8000 Hz.
        family = {6, 0, [](int r, int b) { return double(25 + 5 * r + 25 - 5 * b); },
                  [](int r) { return CFormat("RC%d", 25 + 5 * r); }};
        break;
    case kRatingNCB:
        // The interpolated table is read at every fifth row, each labelled 10 above its row index:
        // r = 2 takes row 10 and is labelled NCB20.
        family = {12, 0, [](int r, int b) { return NcbCurves[5 * r][b]; },
                  [](int r) { return CFormat("NCB%d", 10 + 5 * r); }};
        break;
    default: return {};
    }
    const GraphLayout& g = Layout();
    std::vector<RatingCurve> curves;
    for (int r = 0; r < family.rows; ++r) {
        RatingCurve curve;
        const int count = kRatingBands - family.firstBand;
        curve.lines = PointCurve(
            count, [&](int i) { return kRatingCentres[family.firstBand + i]; },
            [&](int i) { return family.value(r, family.firstBand + i); });
        curve.label = family.label(r);
        curve.labelX = FrequencyToX(kRatingCentres[kRatingBands - 1]) + 4;
        curve.labelY = LevelToY(family.value(r, kRatingBands - 1));
        // The label is centred on the curve's 8000 Hz end and shown only if its top edge lies
        // strictly inside the plot. With labelY 100 and a height of 14 the top is 93, so a plot
        // starting at 93 hides it.
        const int labelTop = curve.labelY - labelHeight / 2;
        curve.labelShown = labelTop > g.plot.top && labelTop < g.plot.bottom;
        curves.push_back(std::move(curve));
    }
    // NCB gets two further lines without labels. They need their own frequencies because they
    // begin at 16 Hz, below the first rating band.
    if (scheme_ == kRatingNCB) {
        static const double f[3] = {16, 31.5, 63};
        static const double kVibrationLines[2][3] = {{65, 65, 70}, {75, 75, 80}};
        for (const auto& l : kVibrationLines) {
            RatingCurve line;
            line.lines = PointCurve(3, [&](int i) { return f[i]; }, [&](int i) { return l[i]; });
            curves.push_back(std::move(line));
        }
    }
    return curves;
}

// directivity/DirectivityGraphModel.cpp — waterfalls, polar plots and maps of a directivity set.
#include "directivity/DirectivityGraphModel.h"
#include "dsp/MathConstants.h"

#include "directivity/PolarOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kDegree = "\xC2\xB0"; // the degree sign in UTF-8

std::string Format(const char* format, double value) { return WaterfallLabel(format, value); }

// snprintf cuts the text at 63 characters and still terminates it; the longest format passed here,
// the waterfall title, stays within that for any int.
std::string FormatInt(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Clamping lets callers pass an index computed from a level without checking it: too low takes the
// first colour, too high the last. Without a table everything falls back to the plain plot colour.
ColorRef TableColor(const DirectivityPalette& palette, int index) {
    return palette.Table ? palette.Table[std::clamp(index, 0, kDirectivityColorCount - 1)] : palette.Plot;
}

// 31.5 Hz is the band whose label needs a decimal, since a cast to int would print 31. The
// tolerance absorbs float rounding in the stored frequency.
bool IsThirtyOneAndAHalf(float frequency) { return std::fabs(frequency - 31.5f) < 1e-3f; }

// ---- waterfalls ----

struct DepthPoint {
    // X and Y are device pixels; C is a colour table index as DirectivityColorIndex gives it, used
    // only when the curves are coloured.
    int X = 0, Y = 0, C = 0;
};

// Draws curves front to back against the horizon: segments of each curve, the join of each
// curve's first point to the one before it, and the drop from its last point to its base.
void DrawDepthCurves(FloatingHorizon& horizon, const std::vector<std::vector<DepthPoint>>& curves,
                     const std::vector<int>& bases, bool colored, ColorRef plain) {
    // Points into the caller's curves, which stay unchanged during the loop, so the pointer
    // remains valid from one curve to the next.
    const DepthPoint* previousFirst = nullptr;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const std::vector<DepthPoint>& curve = curves[c];
        // An empty curve draws nothing and leaves previousFirst alone, so the next curve joins to
        // the last one that had points.
        if (curve.empty())
            continue;
        auto segment = [&](const DepthPoint& a, const DepthPoint& b, int c0, int c1) {
            if (colored)
                horizon.DrawHiddenGradientLine(a.X, a.Y, b.X, b.Y, c0, c1);
            else
                horizon.DrawHiddenLine(a.X, a.Y, b.X, b.Y, plain);
        };
        // The join takes the current curve's colour at both ends. A first curve of one point has
        // neither a join nor a segment, so it is drawn as a zero-length line to leave a visible
        // dot.
        if (previousFirst)
            segment(*previousFirst, curve[0], curve[0].C, curve[0].C);
        else if (curve.size() == 1)
            segment(curve[0], curve[0], curve[0].C, curve[0].C);
        for (std::size_t i = 1; i < curve.size(); ++i)
            segment(curve[i - 1], curve[i], curve[i - 1].C, curve[i].C);
        // The drop closes the right-hand side of the surface down to the floor at this curve's
        // depth. It goes through the plain line calls, not the hidden ones, and when coloured it
        // runs from the last point's colour to the end of the table, the colour of the lowest
        // level.
        const DepthPoint& last = curve.back();
        if (colored)
            horizon.DrawGradientLine(last.X, last.Y, last.X, bases[c], last.C, kDirectivityColorCount - 1);
        else
            horizon.DrawLine(last.X, last.Y, last.X, bases[c], plain);
        previousFirst = &curve[0];
    }
}

void AddPolyline(DirectivityDrawing& d, const PlotMapping& map, const std::vector<std::pair<double, double>>& corners,
                 int pen) {
    // Draws one line fewer than there are corners and does not close the shape, so a caller
    // wanting a closed outline repeats the first corner at the end. The `i + 1` form also keeps an
    // empty list from wrapping round.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        d.Lines.push_back({map.ToDeviceX(corners[i].first), map.ToDeviceY(corners[i].second),
                           map.ToDeviceX(corners[i + 1].first), map.ToDeviceY(corners[i + 1].second), pen});
}

// The level scale left of the front face: colour bar, ticks and labels from "dB" at the
// front curve's 0 dB height down to -R at the bottom.
void AddWaterfallLevelScale(DirectivityDrawing& d, PixelBuffer& pixels, const DirectivityViewState& s,
                            const DirectivityPalette& palette, const IntRect& plot, int yTop) {
    // The bar runs from table entry 0 at the 0 dB height to the last entry at the bottom, one
    // pixel row at a time. The height is at least 1 so that a collapsed plot does not divide by
    // zero.
    if (s.ColoredCurves && palette.Table) {
        const int height = std::max(plot.bottom - yTop, 1);
        for (int y = yTop; y <= plot.bottom; ++y) {
            const int index = (y - yTop) * (kDirectivityColorCount - 1) / height;
            pixels.FillRect(plot.left - 5, y, plot.left, y + 1, TableColor(palette, index));
        }
    }
    const std::vector<std::string> labels = LevelAxisLabels(s.Range);
    // Labels are listed from the top down while n counts up from the bottom, hence `5 - n`. With
    // the bottom at 500 and 0 dB at 300, n = 2 lands at 420 and takes label 3.
    for (int n = 5; n >= 0; --n) {
        const int y = plot.bottom + static_cast<int>(std::lround(n * (yTop - plot.bottom) / 5.0));
        d.Texts.push_back({plot.left - 10, y, labels[static_cast<std::size_t>(5 - n)], 1, -0.5f});
        // The ticks are left out when the view is both stepped and coloured; the labels stay.
        if (!(s.Stepped && s.ColoredCurves))
            d.Lines.push_back({plot.left - 5, y, plot.left, y, kDirPenGrid});
    }
}

}  // namespace

// Maps 0 dB to entry 0 and -range to entry 249, truncating in between: with a range of 50, -10 dB
// gives 49.8 and so 49. Levels outside the range take the nearest end. NaN and a range that is not
// positive are caught first, because neither could be converted to a meaningful index.
int DirectivityColorIndex(double level, double range) {
    if (!(range > 0) || std::isnan(level))
        return kDirectivityColorCount - 1;
    const double clamped = std::clamp(level, -range, 0.0);
    return std::clamp(static_cast<int>(-249.0 * clamped / range), 0, kDirectivityColorCount - 1);
}

// A dip is shaded one contour step, a tenth of the range, lower than its own level, since its
// inside lies below the contour. With a range of 50, level -10 gives 49 normally and 74 as a dip.
// The result has no upper limit: a dip at -50 gives 273, which the caller recognises as beyond the
// table and paints in the background colour.
int SteppedFillIndex(double level, double range, bool dip) {
    if (!(range > 0))
        return kDirectivityColorCount;
    const double s = std::max(level, -range);
    const int index = dip ? static_cast<int>(249.0 * (0.1 - s / range)) : static_cast<int>(-249.0 * s / range);
    return std::max(index, 0);
}

// Either dimension being short is enough. The map uses the answer to label only the first contour
// of each level.
bool IsSmallDirectivityGraph(const IntRect& client) { return client.Width() < 700 || client.Height() < 500; }

// Paints the surface straight into the pixel buffer and returns the frame, ticks and texts as a
// list for the caller to draw. Both modes build a list of curves from front to back and share the
// drawing; they differ in whether a curve runs along frequency with angle as depth, or the
// reverse. Angles must be in ascending order, as the depth and the axis labels are measured from
// the first and last.
DirectivityDrawing DrawDirectivityWaterfall(PixelBuffer& pixels, FloatingHorizon& horizon, const CDirectivityData& data,
                                            const DirectivityViewState& s, const DirectivityPalette& palette,
                                            const IntRect& client, const DirectivityMetrics& m) {
    DirectivityDrawing d;
    const IntRect plot{client.left + 8 * m.Cw, client.top + 2 * m.Ch, client.right - 7 * m.Cw,
                       client.bottom - (3 * m.Ch + m.Ch / 2)};
    d.Plot = plot;
    const int n = data.FrequencyCount(), count = data.AngleCount();
    if (n < 1 || count < 1)
        return d;
    const double range = s.Range > 0 ? s.Range : 1;
    const float firstAngle = data.Angles.front(), lastAngle = data.Angles.back();
    const double span = std::fabs(lastAngle - firstAngle);
    const bool byAngle = s.DrawMode == kDirWaterfallByAngle;
    // One angle (by angle) or one frequency (by frequency): the plain curve, without depth.
    const bool flat = byAngle ? (count < 2 || span == 0) : n < 2;
    // World x counts list positions when curves run along frequency and degrees when they run
    // along angle. Both fall back to 1, so a single frequency or angle still gives the mapping a
    // width.
    const double width = byAngle ? std::max(n - 1, 1) : (span > 0 ? span : 1.0);
    // The rear curve is shifted right by 15% or 50% of the width and up by 90% of the range. A
    // flat view has no shift, and its one curve fills the whole plot.
    const double xd = flat ? 0 : (byAngle ? 0.15 : 0.5) * width, yd = flat ? 0 : 0.9 * range;
    PlotMapping map;
    map.SetDeviceRect(plot);
    map.SetWorld(0, 0, width + xd, range + yd);
    // The horizon must be bound to this buffer and reset before the first curve, since hiding
    // works from what the curves already drawn have covered.
    horizon.Bind(&pixels, palette.Table);
    horizon.Reset(plot.bottom);

    // A curve shorter than the frequency list reads as -1000 dB for the rest, which the point
    // mapping then raises to the floor of the plot.
    auto level = [&](int angle, int k) {
        const std::vector<float>& curve = data.Curves[static_cast<std::size_t>(angle)];
        return k < static_cast<int>(curve.size()) ? curve[static_cast<std::size_t>(k)] : -1000.0f;
    };
    // The floor of a curve sits at its depth offset y, and 0 dB lies one range above it. Levels
    // below -range are drawn on the floor, so a curve never drops under its own base.
    auto point = [&](double x, double y, float l) {
        return DepthPoint{map.ToDeviceX(x), map.ToDeviceY(y + range + std::max<double>(l, -range)),
                          DirectivityColorIndex(l, range)};
    };
    std::vector<std::vector<DepthPoint>> curves;
    std::vector<int> bases;
    if (byAngle) {
        // The last angle is in front. For angles from -90 to 90, the curve at 90 has depth 0, the
        // one at 0 has depth 0.5 and the one at -90 has depth 1. The order matters, because each
        // curve may only be hidden by those in front of it.
        for (int j = count - 1; j >= 0; --j) {
            const double depth = flat ? 0 : (lastAngle - data.Angles[static_cast<std::size_t>(j)]) / (lastAngle - firstAngle);
            std::vector<DepthPoint> curve;
            for (int k = 0; k < n; ++k)
                curve.push_back(point(xd * depth + k, yd * depth, level(j, k)));
            curves.push_back(std::move(curve));
            bases.push_back(map.ToDeviceY(yd * depth));
            // A flat view shows one curve only, that of the last angle, even when several curves
            // share the same angle.
            if (flat)
                break;
        }
    } else {
        for (int c = n - 1; c >= 0; --c) {
            // The highest frequency is in front and the lowest at the back. The flat case must be
            // tested first: with a single frequency, `n - 1` is zero.
            const double depth = flat ? 0 : static_cast<double>(n - 1 - c) / (n - 1);
            std::vector<DepthPoint> curve;
            for (int j = 0; j < count; ++j)
                curve.push_back(point(xd * depth + data.Angles[static_cast<std::size_t>(j)] - firstAngle, yd * depth, level(j, c)));
            curves.push_back(std::move(curve));
            bases.push_back(map.ToDeviceY(yd * depth));
        }
    }
    DrawDepthCurves(horizon, curves, bases, s.ColoredCurves, palette.Plot);

    // Frame, and the rear edge that the surface hides.
    if (flat) {
        // Without depth the outline is the front face alone; otherwise it is the six-cornered
        // silhouette of the box, with the first corner repeated to close it.
        AddPolyline(d, map, {{0, 0}, {width, 0}, {width, range}, {0, range}, {0, 0}}, kDirPenGrid);
    } else {
        AddPolyline(d, map, {{0, 0}, {width, 0}, {width + xd, yd}, {width + xd, range + yd}, {xd, range + yd}, {0, range}, {0, 0}},
                    kDirPenGrid);
        // This edge has to follow the curves: only then does the horizon know which part of it
        // lies behind the surface.
        horizon.DrawHiddenLine(map.ToDeviceX(xd), map.ToDeviceY(range + yd), map.ToDeviceX(xd), map.ToDeviceY(yd), palette.Grid);
    }

    d.Texts.push_back({(client.left + client.right) / 2, client.top + m.Ch / 2,
                       FormatInt("Directivity pattern (smoothed 1/%d oct.)", data.Smoothing), 0.5f, 0, DirFont::Large});
    d.Caption = {plot.right + 5, plot.top};
    d.CaptionVisible = true;
    // The scale is measured on the front face, where the depth offset is zero, so its top is the
    // height of 0 dB on the nearest curve and not the top of the plot.
    AddWaterfallLevelScale(d, pixels, s, palette, plot, map.ToDeviceY(range));

    const int xf = map.ToDeviceX(width);
    const float firstHz = data.Frequencies.front(), lastHz = data.Frequencies.back();
    if (byAngle) {
        // Angles along the right-hand depth edge, the last angle at the front.
        const int backX = map.ToDeviceX(width + xd), backY = map.ToDeviceY(yd);
        // Six labels step back from the last angle in fifths of the span: angles from -90 to 90
        // read 90, 54, 18, -18, -54 and -90 from front to back. A flat view keeps only the first,
        // which also carries the unit.
        for (int k = 0; k <= (flat ? 0 : 5); ++k) {
            const int x = xf + static_cast<int>(std::lround(k * (backX - xf) / 5.0));
            const int y = plot.bottom + static_cast<int>(std::lround(k * (backY - plot.bottom) / 5.0));
            d.Lines.push_back({x, y, x + 5, y, kDirPenGrid});
            const std::string label = k == 0 ? Format("%5.1f", lastAngle) + " deg" : Format("%5.1f", lastAngle - k * span / 5);
            d.Texts.push_back({x + 8, y, label, 0, -0.5f});
        }
        // Frequencies under the front face.
        if (n >= 2 && firstHz > 0 && lastHz > firstHz) {
            // The ticks are placed by the logarithm of the frequency while the curve points are
            // placed by list index. The two match because the list is spaced in equal fractions of
            // an octave; a list with another spacing would need the curves placed by frequency as
            // well.
            PlotMapping strip;
            strip.SetDeviceRect(plot.left, plot.bottom, xf, plot.bottom + 5);
            strip.SetWorld(std::log10(firstHz), 0, std::log10(lastHz), 1);
            for (const FrequencyTick& t : LogFrequencyTicks(firstHz, lastHz)) {
                const int x = strip.ToDeviceX(std::log10(t.hz));
                d.Lines.push_back({x, plot.bottom - 1, x, plot.bottom + 5, kDirPenGrid});
                if (!t.label.empty())
                    d.Texts.push_back({x, plot.bottom + 8, t.label, 0.5f, 0});
            }
        }
        d.Texts.push_back({(plot.left + xf) / 2, plot.bottom + m.Ch + 10, "F(Hz)", 0.5f, 0});
    } else {
        // Angles under the front face.
        for (int k = 0; k <= 5; ++k) {
            const int x = plot.left + static_cast<int>(std::lround(k * (xf - plot.left) / 5.0));
            d.Lines.push_back({x, plot.bottom, x, plot.bottom + 5, kDirPenGrid});
            d.Texts.push_back({x, plot.bottom + 6, Format("%5.1f", firstAngle + k * span / 5), 0.5f, 0});
            if (span == 0)
                break;
        }
        d.Texts.push_back({xf, plot.bottom + 6 + m.Ch, " deg", 0.5f, 0});
        // Frequencies along the right-hand depth edge, the last at the front.
        const int backX = map.ToDeviceX(width + xd), backY = map.ToDeviceY(yd);
        if (!flat && firstHz > 0 && lastHz > firstHz) {
            const double a = std::log10(lastHz), b = std::log10(firstHz);
            for (const FrequencyTick& t : LogFrequencyTicks(firstHz, lastHz)) {
                // u is the depth of the tick: 0 at the last frequency, in front, and 1 at the
                // first. For a list from 20 Hz to 20 kHz, 2 kHz gives (3.3 - 4.3) / (1.3 - 4.3), a
                // third of the way back.
                const double u = (std::log10(t.hz) - a) / (b - a);
                const int x = xf + static_cast<int>(std::lround(u * (backX - xf)));
                const int y = plot.bottom + static_cast<int>(std::lround(u * (backY - plot.bottom)));
                d.Lines.push_back({x, y, x + 5, y, kDirPenGrid});
                if (!t.label.empty())
                    d.Texts.push_back({x + 10, y, t.label, 0, -0.25f});
            }
        }
        d.Texts.push_back({plot.right + 5, backY, "F(Hz)", 0, -1.5f});
    }
    return d;
}

// ---------------------------------------------------------------------------------------
// Polar plots

PolarLayout ComputePolarLayout(const IntRect& client, int cw, int ch, bool half) {
    PolarLayout p;
    p.Half = half;
    const int w = client.Width(), h = client.Height();
    // The widest radius that leaves 15 character widths beside the disc: 4 on the left and the
    // other 11 on the right, where the legend goes. The centre keeps using this value even if the
    // height then forces a smaller radius.
    const int r = (w - 15 * cw) / 2;
    p.Cx = client.left + 4 * cw + r;
    if (!half) {
        // Three text lines stay free above and below a full disc. A client of 800 by 600 with 8 by
        // 16 characters gives r = 340, but the height allows only 300 - 48 = 252.
        p.Radius = std::min(r, h / 2 - 3 * ch);
        p.Cy = client.top + h / 2;
    } else if (r <= h - 6 * ch) {
        // When the width is the limit, the spare height is split with one third below the base
        // line and two thirds above the arc. In the same 800 by 600 client the radius is 340 and
        // the base line lies 86 pixels above the bottom.
        p.Radius = r;
        p.Cy = client.top + h - (h - r) / 3;
    } else {
        p.Radius = h - 6 * ch;
        p.Cy = client.top + h - 3 * ch;
    }
    // A client too small for the margins would give a zero or negative radius; 1 keeps the layout
    // drawable.
    p.Radius = std::max(p.Radius, 1);
    return p;
}

// The level of the outer ring, counted in fifths of the range: division 2 with a range of 50 puts
// +20 dB there.
double PolarTop(int topDivision, double range) { return topDivision * range / 5.0; }

// Returns six labels. The first belongs to the outer ring and doubles as the mark of the 0-degree
// spoke; the others go inwards in fifths of the range, so a top of 0 and a range of 50 read -10 to
// -50.
std::vector<std::string> PolarRingLabels(int topDivision, double range) {
    const double top = PolarTop(topDivision, range);
    std::vector<std::string> labels{"0" + std::string(kDegree) + FormatInt("/ %d dB", static_cast<int>(top))};
    for (int k = 1; k <= 5; ++k)
        labels.push_back(FormatInt("%d", static_cast<int>(top - k * range / 5)));
    return labels;
}

std::string PolarBandLabel(float frequency) {
    return IsThirtyOneAndAHalf(frequency) ? Format("%5.1f", frequency) : FormatInt("%d", static_cast<int>(frequency));
}

// Turns levels into device points with 0 degrees pointing up and positive angles to the right.
// Angles must be ascending. Gaps wider than a degree are filled in degree steps, so that two equal
// levels far apart are joined by an arc and not by a chord cutting across the disc.
std::vector<IntPoint> PolarCurvePoints(const PolarLayout& layout, const std::vector<float>& angles,
                                       const std::vector<float>& levels, float reference, double top, double range) {
    std::vector<IntPoint> points;
    // Angles without a level are dropped, so a band whose polar data is empty simply gives no
    // points.
    const std::size_t count = std::min(angles.size(), levels.size());
    // The centre lies a tenth of the range below the lowest level shown, which keeps the floor off
    // the centre point. With top 0, range 50 and radius 110, the level -50 falls at radius 10, -25
    // at 60 and 0 at 110.
    const double centreLevel = top - 1.1 * range;
    auto add = [&](double angle, double level) {
        const double v = std::clamp(level - reference, top - range, top);
        const double r = layout.Radius * (v - centreLevel) / (1.1 * range);
        const double a = (angle - 90.0) * kPi / 180.0;
        points.push_back({static_cast<int>(layout.Cx + r * std::cos(a)), static_cast<int>(layout.Cy + r * std::sin(a))});
    };
    for (std::size_t j = 0; j < count; ++j) {
        // On a half disc, angles below -90 are skipped and the first one above 90 ends the curve,
        // which relies on the ascending order.
        const double a0 = angles[j];
        if (layout.Half && a0 < -90)
            continue;
        if (layout.Half && a0 > 90)
            break;
        add(a0, levels[j]);
        if (j + 1 >= count)
            break;
        const double a1 = angles[j + 1];
        // A step that leaves the half disc is not filled in: from 85 to 95 the curve stops at 85.
        if (layout.Half && (a0 < -90 || a1 > 90))
            continue;
        if (a1 - a0 > 1) {
            // Adds only the inner points of the step, as the next round of the outer loop adds the
            // end point. From 0 to 5 degrees this gives 1, 2, 3 and 4; from 0 to 2.5 it gives 1
            // and 2.
            for (double a = a0 + 1;; a += 1) {
                add(a, levels[j] + (levels[j + 1] - levels[j]) * (a - a0) / (a1 - a0));
                if (a1 - a <= 1)
                    break;
            }
        }
    }
    return points;
}

// Gives an empty string, and so no text line, unless the index is switched on, the set has a
// symmetric range and the band index fits the fixed band arrays.
std::string PolarDiText(const CDirectivityData& data, const DirectivityViewState& s, bool half) {
    if (!s.ShowDI || !data.SymmetricRange || s.BandIndex < 0 || s.BandIndex >= kMaxThirdOctaveBands)
        return {};
    const int b = s.BandIndex;
    const float f = data.BandFrequency[b];
    const double q = data.Q[b];
    const double di = DirectivityIndexDb(q);
    char text[160];
    if (IsThirtyOneAndAHalf(f))
        std::snprintf(text, sizeof text, "f =%6.1f Hz,  Q = %5.2f,  DI = %5.1f dB, Angle(-6dB) = %5.1f", f, q, di,
                      data.Beamwidth[b]);
    else if (half)
        std::snprintf(text, sizeof text, "f =%d Hz,  Q = %5.2f,  DI = %5.1f dB,  Angle(-6dB) = %5.1f", static_cast<int>(f),
                      q, di, data.Beamwidth[b]);
    else
        std::snprintf(text, sizeof text, "f =%d Hz,  Q = %5.2f,  DI = %5.1f dB, Angle(-6dB) = %5.1f", static_cast<int>(f),
                      q, di, data.Beamwidth[b]);
    return text;
}

// Builds a pure description of the plot without touching any pixels. The grid, the labels and the
// curves all rely on the same scale of eleven equal rings, each worth a tenth of the range, so a
// change to one has to be made in PolarCurvePoints as well.
DirectivityDrawing DrawDirectivityPolar(const CDirectivityData& data, const PolarCurveArray& overlays,
                                        const DirectivityViewState& s, const DirectivityPalette& palette,
                                        const IntRect& client, const DirectivityMetrics& m) {
    DirectivityDrawing d;
    const bool half = s.DrawMode == kDirPolarHalf;
    const PolarLayout p = ComputePolarLayout(client, m.Cw, m.Ch, half);
    const double range = s.Range > 0 ? s.Range : 1;
    const double top = PolarTop(s.TopDivision, range);
    const int r0 = p.Radius;
    d.Plot = {p.Cx - r0, p.Cy - r0, p.Cx + r0, half ? p.Cy : p.Cy + r0};

    d.Texts.push_back({p.Cx, half ? p.Cy - r0 - (5 * m.Ch) / 2 : client.top + m.Ch / 2, "Directivity pattern", 0.5f, 0,
                       DirFont::Large});
    // The odd rings are the labelled ones, a fifth of the range apart: ring 11 is the top level,
    // ring 9 is one fifth lower and ring 1 is the floor. The even rings lie halfway between and
    // use the fainter pen.
    for (int k = 1; k <= 11; ++k)
        d.Rings.push_back({p.Cx, p.Cy, r0 * k / 11, half, k % 2 ? kDirPenGrid : kDirPenSubGrid});
    auto spokeEnd = [&](int angle, int radius) {
        const double a = (angle - 90.0) * kPi / 180.0;
        return IntPoint{static_cast<int>(p.Cx + radius * std::cos(a)), static_cast<int>(p.Cy + radius * std::sin(a))};
    };
    // Starting at -150 and ending at 180 draws each of the twelve main spokes once; -180 would
    // repeat the one at 180.
    const int from = half ? -90 : -150, to = half ? 90 : 180;
    for (int angle = half ? -80 : 10; angle <= (half ? 80 : 350); angle += 10) {
        if (angle % 30 == 0)
            continue;
        // Spokes begin at the innermost ring, which leaves the centre clear where they would
        // otherwise run together.
        const IntPoint a = spokeEnd(angle, r0 / 11), b = spokeEnd(angle, r0);
        d.Lines.push_back({a.x, a.y, b.x, b.y, kDirPenSubGrid});
    }
    for (int angle = from; angle <= to; angle += 30) {
        const IntPoint a = spokeEnd(angle, r0 / 11), b = spokeEnd(angle, r0);
        d.Lines.push_back({a.x, a.y, b.x, b.y, kDirPenGrid});
        // The upward spoke gets no label here because the outer ring's label, placed at the same
        // spot, already begins with 0 degrees.
        if (angle == 0)
            continue;
        // Each label stands outside the disc, beside its spoke's end.
        DirectivityText t{b.x, b.y, FormatInt("%d", angle) + kDegree, 0, 0, DirFont::Small};
        switch (angle) {
        case -150: t.Ax = 1; t.Dy = 0.25f; break;
        case -120: t.Ax = 1; t.Dy = 0.25f; t.X -= 2; break;
        case -90: t.Ax = 1; t.Dy = -0.5f; t.X -= 3; break;
        case -60: t.Ax = 1; t.Dy = -0.75f; t.X -= 3; break;
        case -30: t.Ax = 1; t.Dy = -1; t.X += 1; break;
        case 30: t.Dy = -1; break;
        case 60: t.X += 5; t.Dy = -0.75f; break;
        case 90: t.X += 5; t.Dy = -0.5f; break;
        case 120: t.X += 2; t.Dy = 0.25f; break;
        case 150: t.Dy = 0.25f; break;
        default: t.Ax = 0.5f; t.Dy = 0.25f; break;
        }
        d.Texts.push_back(t);
    }
    const std::vector<std::string> ringLabels = PolarRingLabels(s.TopDivision, range);
    d.Texts.push_back({p.Cx, p.Cy - r0 - 2, ringLabels[0], 0.5f, -1, DirFont::Small, true});
    // Label k belongs to ring 11 - 2k, so label 1 stands at ring 9 and label 5 at the floor, ring
    // 1.
    for (int k = 1; k <= 5; ++k)
        d.Texts.push_back({p.Cx, p.Cy - r0 * (11 - 2 * k) / 11, ringLabels[static_cast<std::size_t>(k)], 0.6f, -1,
                           DirFont::Small, true});
    d.Caption = {p.Cx + r0 + m.Cw / 2 + 5, half ? p.Cy - 5 * m.Ch : p.Cy + m.Ch / 2};
    d.CaptionVisible = true;

    // The index is clamped because the band arrays have a fixed size and the curve is drawn in any
    // case, whereas PolarDiText answers a bad index with no text.
    const int band = std::clamp(s.BandIndex, 0, kMaxThirdOctaveBands - 1);
    // With the reference on, the band's own reference value is subtracted, so the curve reads 0 dB
    // where it equals that value.
    const float reference = s.RefTo0dB ? data.ReferenceValue[band] : 0.0f;
    d.Curves.push_back({PolarCurvePoints(p, data.Angles, data.Polar[band], reference, top, range), kDirPenPlot});

    // Legend.
    const int x = p.Cx + r0 + 2 * 3 * m.SmallCw + 5;
    int y = p.Cy - r0;
    const int side = std::max(m.SmallCh / 3, 4);
    // The frequency rows are left out when the index is switched on and there are no overlays, as
    // the line at the bottom also names the frequency. With overlays they return, to tell the main
    // curve from the others.
    if (!s.ShowDI || !overlays.empty()) {
        d.Texts.push_back({x, y, "F(Hz)", 0, 0, DirFont::Small});
        y += m.SmallCh;
        d.Squares.push_back({x, y + (m.SmallCh - side) / 2, side, palette.Plot});
        d.Texts.push_back({x + 2 * side, y, PolarBandLabel(s.BandFrequency), 0, 0, DirFont::Small});
        y += m.SmallCh;
    }
    if (!overlays.empty()) {
        d.Texts.push_back({x, y, "Overlay", 0, 0, DirFont::Small});
        y += m.SmallCh;
        for (const auto& overlay : overlays) {
            if (!overlay->Checked)
                continue;
            // In C++ the remainder of a negative number is negative, so the count is added and the
            // remainder taken again: -1 becomes the last slot and not an index before the array.
            const int slot = ((overlay->ColorIndex % kOverlayColorCount) + kOverlayColorCount) % kOverlayColorCount;
            const float ref = s.RefTo0dB ? overlay->Reference : 0.0f;
            // Overlay pens follow on from 1, one per colour slot. The legend square picks its
            // colour separately below, where all overlays share slot 0 unless individual colours
            // are on.
            d.Curves.push_back({PolarCurvePoints(p, overlay->Angles, overlay->Levels, ref, top, range), 1 + slot});
            const ColorRef color = palette.IndividualOverlayColors ? palette.Overlay[slot] : palette.Overlay[0];
            d.Squares.push_back({x, y + (m.SmallCh - side) / 2, side, color});
            d.Texts.push_back({x + 2 * side, y, overlay->Label, 0, 0, DirFont::Small});
            y += m.SmallCh;
        }
    }
    const std::string di = PolarDiText(data, s, half);
    if (!di.empty())
        d.Texts.push_back({p.Cx, client.bottom - 3 * m.Ch + (3 * m.Ch) / 2, di, 0.5f, 0, DirFont::Normal});
    return d;
}

// ---------------------------------------------------------------------------------------
// Maps

double MapAngleStep(double span) {
    // Picks a round step that gives at most ten intervals for spans up to 500 degrees: a span of
    // 180 gets steps of 20, nine in all, and 360 gets steps of 50. The sign of the span is
    // dropped.
    span = std::fabs(span);
    if (span <= 10) return 1;
    if (span <= 20) return 2;
    if (span <= 30) return 3;
    if (span <= 50) return 5;
    if (span <= 100) return 10;
    if (span <= 200) return 20;
    if (span <= 300) return 30;
    return 50;
}

// Builds the grid for BuildContours, with log10 of the frequency as x and degrees as y. The data
// is enclosed by a border of one constant level, so the edge of the grid never changes level and a
// contour meeting the edge of the data can turn and close inside the border.
void DirectivityMap::BuildContourGrid(const CDirectivityData& data) {
    const int n = data.FrequencyCount(), count = data.AngleCount();
    if (n == 0 || count == 0)
        return;
    mapTop_ = 0;
    std::vector<float> x(static_cast<std::size_t>(n) + 2);
    // The border columns lie 5% outside the first and last frequency, and the border rows 0.1
    // degree outside the angles, so x and y stay strictly increasing and the border barely shifts
    // the contours.
    x[0] = std::log10(0.95f * data.Frequencies.front());
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i) + 1] = std::log10(data.Frequencies[static_cast<std::size_t>(i)]);
    x[static_cast<std::size_t>(n) + 1] = std::log10(1.05f * data.Frequencies.back());
    // The spans are kept as members because Coincide measures its tolerance against them.
    xSpan_ = static_cast<double>(x.back()) - x.front();
    ySpan_ = static_cast<double>(data.Angles.back()) - data.Angles.front();
    rows_.clear();
    std::vector<float> z(x.size(), static_cast<float>(kContourFrameLevel));
    add_grid_row_f(rows_, data.Angles.front() - 0.1f, static_cast<int>(x.size()), x.data(), z.data());
    for (int j = 0; j < count; ++j) {
        const std::vector<float>& curve = data.Curves[static_cast<std::size_t>(j)];
        // Only the inner entries are overwritten, so the first and last stay at the border level
        // for every row. Normalised sets get their normalisation level taken off again, which puts
        // the grid, and with it the contour labels, on the scale before normalisation.
        for (int i = 0; i < n; ++i)
            z[static_cast<std::size_t>(i) + 1] =
                (i < static_cast<int>(curve.size()) ? curve[static_cast<std::size_t>(i)] : static_cast<float>(kContourFrameLevel)) -
                (data.Normalized ? data.NormalizationLevel : 0.0f);
        add_grid_row_f(rows_, data.Angles[static_cast<std::size_t>(j)], static_cast<int>(x.size()), x.data(), z.data());
    }
    // The row still holds the last angle's curve, so all of it has to be reset before it can serve
    // as the closing border row.
    std::fill(z.begin(), z.end(), static_cast<float>(kContourFrameLevel));
    add_grid_row_f(rows_, data.Angles.back() + 0.1f, static_cast<int>(x.size()), x.data(), z.data());
}

// Gives ten levels from high to low, a tenth of the range apart, and the level for the top of the
// colour bar, one step above the first. Without normalisation and with a range of 50 that is -5 to
// -50 under a top of 0. With a normalisation level of -87, d is 17, so the levels are 85 to 40
// under a top of 90.
std::vector<double> DirectivityMap::Levels(const CDirectivityData& data, double range, float* mapTop) {
    const double step = range / 10;
    std::vector<double> levels;
    if (data.Normalized && step > 0) {
        const int d = static_cast<int>(std::fabs(data.NormalizationLevel) / step);
        for (int i = 0; i < 10; ++i)
            levels.push_back(step * (d - i));
        *mapTop = static_cast<float>(step * (d + 1));
    } else {
        for (int i = 1; i <= 10; ++i)
            levels.push_back(-step * i);
        *mapTop = 0;
    }
    return levels;
}

// The top level comes from the last BuildContours, so that must have run with the same range, or
// the labels will not match the contours drawn.
std::vector<std::string> DirectivityMap::ColorBarLabels(double range) const {
    std::vector<std::string> labels{"dB"};
    for (int i = 1; i <= 10; ++i)
        labels.push_back(Format("%4.1f", mapTop_ - i * range / 10));
    return labels;
}

// The tolerance is a ten-thousandth of the grid's extent on each axis, since log frequency and
// degrees have very different sizes: over 180 degrees it is about 0.018 degree. An axis without
// extent uses 1, which avoids a division by zero.
bool DirectivityMap::Coincide(const ContourPoint& a, const ContourPoint& b) const {
    const double xs = xSpan_ != 0 ? std::fabs(xSpan_) : 1, ys = ySpan_ != 0 ? std::fabs(ySpan_) : 1;
    return std::fabs(a.X - b.X) / xs < 1e-4 && std::fabs(a.Y - b.Y) / ys < 1e-4;
}

// Tries the four ways in which two ends can meet, turning b round where two starts or two ends
// touch. On success a holds the whole line, with the meeting point in it twice, and b is left
// empty for the caller to remove; otherwise both stay as they were.
bool DirectivityMap::Join(Contour& a, Contour& b) const {
    if (a.Points.empty() || b.Points.empty())
        return false;
    std::vector<ContourPoint> reversed(b.Points.rbegin(), b.Points.rend());
    std::vector<ContourPoint> joined;
    if (Coincide(a.Points.back(), b.Points.front())) {
        joined = a.Points;
        joined.insert(joined.end(), b.Points.begin(), b.Points.end());
    } else if (Coincide(a.Points.back(), b.Points.back())) {
        joined = a.Points;
        joined.insert(joined.end(), reversed.begin(), reversed.end());
    } else if (Coincide(a.Points.front(), b.Points.front())) {
        joined = reversed;
        joined.insert(joined.end(), a.Points.begin(), a.Points.end());
    } else if (Coincide(a.Points.front(), b.Points.back())) {
        joined = b.Points;
        joined.insert(joined.end(), a.Points.begin(), a.Points.end());
    } else {
        return false;
    }
    a.Points = std::move(joined);
    b.Points.clear();
    b.State = kContourJoinedOpen;
    return true;
}

// Traces the contours, joins the pieces of each level into longer lines and measures the closed
// ones for the painting order. BuildContourGrid has to come first; with no rows it returns 0 and
// changes nothing. The result is the number of contours that could not be closed.
int DirectivityMap::BuildContours(const CDirectivityData& data, double range) {
    if (rows_.empty())
        return 0;
    contours_.clear();
    const std::vector<double> levels = Levels(data, range, &mapTop_);
    contours_ = build_contours(static_cast<int>(rows_.size()), rows_, kContourCubic, static_cast<int>(levels.size()),
                               kLevelsDiscrete, levels.data());
    // A contour counts as closed when its two ends coincide; such contours take no part in the
    // joining that follows.
    for (Contour& c : contours_)
        c.State = !c.Points.empty() && Coincide(c.Points.front(), c.Points.back()) ? kContourClosed : kContourOpen;

    // Pieces of one level lie between its new-level contour and the next one.
    for (std::size_t start = 0; start < contours_.size();) {
        std::size_t end = start + 1;
        while (end < contours_.size() && !contours_[end].NewLevel)
            ++end;
        for (std::size_t a = start; a < end; ++a) {
            if (contours_[a].State != kContourOpen)
                continue;
            // After each join the search starts over behind a, because the new ends may fit a
            // piece that was passed over before. Only pieces after the first of their level are
            // erased, so the contour marked as starting the level always survives, and `end` moves
            // down with the erased element.
            for (std::size_t b = a + 1; b < end;) {
                if (contours_[b].State != kContourClosed && Join(contours_[a], contours_[b])) {
                    contours_.erase(contours_.begin() + static_cast<std::ptrdiff_t>(b));
                    --end;
                    b = a + 1;
                } else {
                    ++b;
                }
            }
            const Contour& c = contours_[a];
            const bool closed = !c.Points.empty() && Coincide(c.Points.front(), c.Points.back());
            // A piece that found no partner is marked as joined too, so the count below covers
            // every contour that is still open.
            contours_[a].State = closed ? kContourClosed : kContourJoinedOpen;
        }
        start = end;
    }
    int open = 0;
    for (Contour& c : contours_) {
        c.Area = 0;
        if (c.State == kContourClosed) {
            // The sum runs over the cross products of neighbouring points, with the last point as
            // neighbour of the first. It is twice the enclosed area, which does no harm since
            // areas are only compared with each other.
            double sum = 0;
            for (std::size_t k = 0; k < c.Points.size(); ++k) {
                const ContourPoint& prev = c.Points[k == 0 ? c.Points.size() - 1 : k - 1];
                sum += prev.Y * c.Points[k].X - prev.X * c.Points[k].Y;
            }
            c.Area = std::fabs(sum);
        } else if (c.State == kContourJoinedOpen) {
            ++open;
        }
    }
    return open;
}

// Fills row by row between pairs of edge crossings, so a part enclosed twice by the outline stays
// unfilled. Rows and columns are judged by pixel centres, which lets polygons with a common edge
// meet without a gap or an overlap. Nothing is written outside the clip rectangle.
void FillPolygon(PixelBuffer& pixels, const std::vector<IntPoint>& points, ColorRef color, const IntRect& clip) {
    if (points.size() < 3)
        return;
    // Edges bucketed by their first row, so that each row looks only at the edges it crosses.
    struct Edge {
        double x0, slope;
        int yFirst, yLast; // rows whose centre lies within the edge
    };
    const int top = clip.top, bottom = clip.bottom;
    std::vector<std::vector<Edge>> starting(static_cast<std::size_t>(std::max(bottom - top, 0)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        IntPoint a = points[i];
        IntPoint b = points[(i + 1) % points.size()];
        // A horizontal edge passes through no row centre, as the points are whole pixels, and its
        // slope would divide by zero.
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        // Rows y with a.y <= y + 0.5 < b.y.
        const int first = std::max(a.y, top), last = std::min(b.y - 1, bottom - 1);
        if (first > last)
            continue;
        const double slope = static_cast<double>(b.x - a.x) / (b.y - a.y);
        // The start x is taken at the centre of the first row inside the clip, so an edge
        // beginning far above it needs no stepping through hidden rows.
        starting[static_cast<std::size_t>(first - top)].push_back({a.x + (first + 0.5 - a.y) * slope, slope, first, last});
    }
    std::vector<Edge> active;
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        const std::vector<Edge>& arriving = starting[static_cast<std::size_t>(y - top)];
        active.insert(active.end(), arriving.begin(), arriving.end());
        // Arriving edges are added before finished ones are removed, and both happen before the
        // crossings are taken, so the list holds exactly the edges that cross this row.
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.yLast < y; }), active.end());
        crossings.clear();
        for (const Edge& e : active)
            crossings.push_back(e.x0 + (y - e.yFirst) * e.slope);
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // A pixel is filled when its centre lies between the crossings: 3.2 to 7.7 gives
            // columns 3 to 7, as x1 = 8 is not included.
            const int x0 = std::max(clip.left, static_cast<int>(std::ceil(crossings[k] - 0.5)));
            const int x1 = std::min(clip.right, static_cast<int>(std::ceil(crossings[k + 1] - 0.5)));
            if (x1 > x0)
                pixels.FillRect(x0, y, x1, y + 1, color);
        }
    }
}

namespace {

void ClippedPixel(PixelBuffer& pixels, int x, int y, ColorRef color, const IntRect& clip) {
    if (clip.Contains(x, y))
        pixels.SetPixel(x, y, color);
}

// Bresenham's line with dy kept negative, so one error term serves both axes. Both end points are
// drawn, and equal ones give a single pixel. Clipping is per pixel, so a line partly outside keeps
// its exact course.
void DrawThinLine(PixelBuffer& pixels, int x0, int y0, int x1, int y1, ColorRef color, const IntRect& clip) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        ClippedPixel(pixels, x0, y0, color, clip);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Casts a ray towards larger x and flips the answer at each edge it crosses. The test on the two y
// values comes first and rules out horizontal edges, so the division is never by zero. An empty
// polygon skips the loop and gives false.
bool Contains(const std::vector<IntPoint>& polygon, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const IntPoint& a = polygon[i];
        const IntPoint& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

void DrawWideLine(PixelBuffer& pixels, int x0, int y0, int x1, int y1, double width, ColorRef color, const IntRect& clip) {
    // Bresenham with a perpendicular run per step, every pixel within half the width set.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    // The error term grows with the line's length, so limits on it are multiplied by that length
    // to mean pixels. A line of a single point uses 1, which keeps the limit above zero.
    const double ed = dx + dy == 0 ? 1 : std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const double wd = (width + 1) / 2;
    for (;;) {
        ClippedPixel(pixels, x0, y0, color, clip);
        // The error and the column are saved before the x step changes them, because the run of
        // the y step below has to start from the old position.
        int e2 = err;
        int x2 = x0;
        if (2 * e2 >= -dx) {
            int y2 = y0;
            for (e2 += dy; e2 < ed * wd && (y1 != y2 || dx > dy); e2 += dx)
                ClippedPixel(pixels, x0, y2 += sy, color, clip);
            if (x0 == x1)
                break;
            e2 = err;
            err -= dy;
            x0 += sx;
        }
        if (2 * e2 <= dy) {
            for (e2 = dx - e2; e2 < ed * wd && (x1 != x2 || dx < dy); e2 += dy)
                ClippedPixel(pixels, x2 += sx, y0, color, clip);
            if (y0 == y1)
                break;
            err += dx;
            y0 += sy;
        }
    }
}

// Paints fills and contours into the buffer and returns the axes, frame and labels as a list. The
// map must already hold contours built from the same data and range. Fills come first, the contour
// lines go over them, and the labels are chosen last so that they can avoid each other.
DirectivityDrawing DrawDirectivityMap(PixelBuffer& pixels, const CDirectivityData& data, const DirectivityMap& map,
                                      const DirectivityViewState& s, const DirectivityPalette& palette,
                                      const IntRect& client, const DirectivityMetrics& m, bool smallGraph) {
    DirectivityDrawing d;
    const IntRect plot{client.left + 8 * m.Cw, client.top + 3 * m.Ch, client.right - 12 * m.Cw - 4, client.bottom - 3 * m.Ch};
    const IntRect bar{client.right - 10 * m.Cw, plot.top, client.right - 8 * m.Cw, plot.bottom};
    d.Plot = plot;
    const int n = data.FrequencyCount(), count = data.AngleCount();
    if (n < 1 || count < 1 || plot.Width() <= 0 || plot.Height() <= 0)
        return d;
    const double range = s.Range > 0 ? s.Range : 1;
    const bool filled = s.DrawMode != kDirContourPlot;
    const bool colored = s.DrawMode == kDirColorMap || (s.DrawMode == kDirContourPlot && s.ColoredCurves);
    const float firstHz = data.Frequencies.front(), lastHz = data.Frequencies.back();
    const float firstAngle = data.Angles.front(), lastAngle = data.Angles.back();
    PlotMapping world;
    world.SetDeviceRect(plot);
    // A single frequency or angle has no extent: give it a unit one so the map stays defined.
    const double x0 = std::log10(firstHz), x1 = lastHz > firstHz ? std::log10(lastHz) : x0 + 1;
    const double yTop = firstAngle, yBottom = lastAngle != firstAngle ? lastAngle : firstAngle + 1;
    // The first angle is passed as the top of the world, so angles increase downwards; the slices
    // and the angle axis below depend on that direction.
    world.SetWorld(x0, yBottom, x1, yTop);

    d.Texts.push_back({(plot.left + plot.right) / 2, client.top + m.Ch / 2, "Directivity pattern", 0.5f, 0, DirFont::Large});
    d.Caption = {plot.right + 4, plot.top};
    d.CaptionVisible = true;
    const float normalization = data.Normalized ? data.NormalizationLevel : 0.0f;

    if (filled && !s.Stepped) {
        // Cell by cell: slices of at most 3 pixels from one angle's colour to the next's.
        for (int j = 0; j + 1 < count; ++j) {
            const int ya = world.ToDeviceY(data.Angles[static_cast<std::size_t>(j)]);
            const int yb = world.ToDeviceY(data.Angles[static_cast<std::size_t>(j) + 1]);
            const int span = yb - ya;
            // Cells lower than 4 pixels take a slice as high as themselves, and at least 1, so the
            // stepping below cannot stand still.
            const int slice = span >= 4 ? 3 : std::max(span, 1);
            for (int i = 0; i + 1 < n; ++i) {
                const int xa = world.ToDeviceX(std::log10(data.Frequencies[static_cast<std::size_t>(i)]));
                const int xb = world.ToDeviceX(std::log10(data.Frequencies[static_cast<std::size_t>(i) + 1]));
                // Each cell is coloured by its left-hand frequency over its whole width, and the
                // last frequency only marks the right edge. A missing value counts as the lowest
                // level.
                auto index = [&](int angle) {
                    const std::vector<float>& curve = data.Curves[static_cast<std::size_t>(angle)];
                    const double level = i < static_cast<int>(curve.size()) ? curve[static_cast<std::size_t>(i)] : -range;
                    return static_cast<int>(249.0 * -std::clamp(level, -range, 0.0) / range + 0.5);
                };
                const int c0 = index(j), c1 = index(j + 1);
                // Cells under 6 pixels high have no room for two slices and are filled with the
                // upper angle's colour alone.
                if (span < 2 * slice) {
                    pixels.FillRect(std::max(xa, plot.left), std::max(ya, plot.top), std::min(xb, plot.right),
                                    std::min(yb, plot.bottom), TableColor(palette, c0));
                    continue;
                }
                int t = 0;
                // A cell 10 pixels high, from index 0 to 100, gets slices at 0, 3 and 6 with the
                // indexes 0, 30 and 60; the rest from 9 is filled after the loop up to the next
                // angle, so no row stays empty.
                for (; t + slice < span; t += slice) {
                    const int c = static_cast<int>(c0 + static_cast<double>(c1 - c0) / span * t + 0.5);
                    pixels.FillRect(std::max(xa, plot.left), std::max(ya + t, plot.top), std::min(xb, plot.right),
                                    std::min(ya + t + slice, plot.bottom), TableColor(palette, c));
                }
                const int c = static_cast<int>(c0 + static_cast<double>(c1 - c0) / span * t + 0.5);
                pixels.FillRect(std::max(xa, plot.left), std::max(ya + t, plot.top), std::min(xb, plot.right),
                                std::min(yb, plot.bottom), TableColor(palette, c));
            }
        }
    }

    const std::vector<Contour>& contours = map.Contours();
    auto devicePoints = [&](const Contour& c) {
        std::vector<IntPoint> points;
        points.reserve(c.Points.size());
        for (const ContourPoint& p : c.Points)
            points.push_back({world.ToDeviceX(p.X), world.ToDeviceY(p.Y)});
        return points;
    };
    if (filled && s.Stepped) {
        // Largest area first, so smaller contours paint over the ones around them.
        std::vector<const Contour*> sorted;
        // Each contour is inserted before the first one that is no larger. Open contours have area
        // 0 and so end up behind all that enclose something.
        for (const Contour& c : contours) {
            auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Contour* o) { return o->Area <= c.Area; });
            sorted.insert(at, &c);
        }
        std::vector<std::vector<IntPoint>> polygons;
        for (const Contour* c : sorted)
            polygons.push_back(devicePoints(*c));
        pixels.FillRect(plot.left, plot.top, plot.right, plot.bottom, palette.Paired);
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            const Contour& c = *sorted[k];
            // A contour is a dip when a larger one of the same or a higher level surrounds it, for
            // then the level falls towards its inside. One point a quarter of the way along stands
            // for the whole contour, as contours do not cross. Only earlier entries are searched,
            // because these are the larger ones.
            bool dip = false;
            if (!c.Points.empty()) {
                const ContourPoint& test = c.Points[c.Points.size() / 4];
                const double tx = world.ToDeviceX(test.X), ty = world.ToDeviceY(test.Y);
                for (std::size_t p = k; p-- > 0;) {
                    const Contour& o = *sorted[p];
                    if (o.Points.empty() || o.Points.front().Z < c.Points.front().Z)
                        continue;
                    if (Contains(polygons[p], tx, ty)) {
                        dip = true;
                        break;
                    }
                }
            }
            const double level = (c.Points.empty() ? 0.0 : c.Points.front().Z) + data.NormalizationLevel;
            const int index = SteppedFillIndex(level, range, dip);
            FillPolygon(pixels, polygons[k], index > 249 ? palette.Paired : TableColor(palette, index), plot);
        }
    }

    for (const Contour& c : contours) {
        if (c.Points.size() < 2)
            continue;
        // Lines over a fill use the grid colour to stand out from it. When the view is coloured,
        // each line takes the table colour of its own level, brought back to the normalised scale
        // first.
        ColorRef color = filled ? palette.Grid : palette.Plot;
        if (colored) {
            const double level = c.Points.front().Z + normalization;
            color = TableColor(palette, static_cast<int>(249.0 * std::clamp(-level, 0.0, range) / range));
        }
        const std::vector<IntPoint> points = devicePoints(c);
        for (std::size_t k = 1; k < points.size(); ++k) {
            if (s.ThickGrid)
                DrawWideLine(pixels, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, 1.2, color, plot);
            else
                DrawThinLine(pixels, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, color, plot);
        }
    }

    d.Lines.push_back({plot.left, plot.top, plot.right, plot.top, kDirPenGrid});
    d.Lines.push_back({plot.right, plot.top, plot.right, plot.bottom, kDirPenGrid});
    d.Lines.push_back({plot.right, plot.bottom, plot.left, plot.bottom, kDirPenGrid});
    d.Lines.push_back({plot.left, plot.bottom, plot.left, plot.top, kDirPenGrid});
    if (filled || colored) {
        d.Lines.push_back({bar.left, bar.top, bar.right, bar.top, kDirPenGrid});
        d.Lines.push_back({bar.right, bar.top, bar.right, bar.bottom, kDirPenGrid});
        d.Lines.push_back({bar.right, bar.bottom, bar.left, bar.bottom, kDirPenGrid});
        d.Lines.push_back({bar.left, bar.bottom, bar.left, bar.top, kDirPenGrid});
        const std::vector<std::string> labels = map.ColorBarLabels(range);
        for (int i = 0; i <= 10; ++i)
            d.Texts.push_back({bar.right + 8, bar.top + i * (bar.Height() / 10), labels[static_cast<std::size_t>(i)], 0, -0.5f});
        const double band = bar.Height() / 250.0;
        // Each strip starts at the rounded position where the one before ended, so there are no
        // gaps. In a bar 400 pixels high a strip is 1.6 pixels, and the first three cover rows 0,
        // 1 to 2, and 3.
        for (int t = 0; t < kDirectivityColorCount; ++t)
            pixels.FillRect(bar.left + 1, bar.top + static_cast<int>(t * band), bar.right,
                            bar.top + static_cast<int>((t + 1) * band), TableColor(palette, t));
    }

    // Frequency axis.
    const int tickDepth = m.Ch / 2;
    // With the grid on, a tick becomes a line over the full height of the plot. Below the axis,
    // ticks at decades are three times as long as the others.
    for (const FrequencyTick& t : LogFrequencyTicks(firstHz, lastHz)) {
        const int x = world.ToDeviceX(std::log10(t.hz));
        d.Lines.push_back({x, s.SonogramGrid ? plot.top : plot.bottom, x, plot.bottom + (t.decade ? tickDepth : tickDepth / 3),
                           s.SonogramGrid ? kDirPenSubGrid : kDirPenGrid});
        if (!t.label.empty())
            d.Texts.push_back({x, plot.bottom + tickDepth, t.label, 0.5f, 0});
    }
    d.Texts.push_back({plot.right, plot.bottom + (3 * m.Ch) / 2, "F(Hz)", 1, 0});

    // Angle axis.
    const double step = MapAngleStep(lastAngle - firstAngle);
    // Starts at the first multiple of the step that is not below the first angle: from -95 with a
    // step of 20 that is -80. The labels are therefore round numbers whatever the measured angles
    // are.
    double value = std::ceil(firstAngle / step) * step;
    // The loop normally ends once a tick falls below the plot; the limit of 1000 rounds only makes
    // sure that it ends at all.
    for (int guard = 0; guard < 1000; ++guard, value += step) {
        const int y = world.ToDeviceY(value);
        if (y < plot.top)
            continue;
        if (y > plot.bottom)
            break;
        d.Lines.push_back({plot.left - m.Cw / 2, y, s.SonogramGrid ? plot.right : plot.left, y,
                           s.SonogramGrid ? kDirPenSubGrid : kDirPenGrid});
        d.Texts.push_back({plot.left - m.Cw / 2 - 3, y, Format("%5.1f", value), 1, -0.5f});
    }
    d.Texts.push_back({plot.left, plot.top, "deg", 1, -1.5f});

    // Contour labels: the first free place along each contour.
    if (s.DrawMode == kDirContourPlot || s.DrawMode == kDirFilledContour) {
        std::vector<IntRect> placed;
        std::string levelLabel;
        for (const Contour& c : contours) {
            // Only the contour that starts a level is relied on for the label, which is then
            // carried over to the other pieces of that level.
            if (c.NewLevel)
                levelLabel = c.Label;
            if (smallGraph && !c.NewLevel)
                continue;
            const std::string& label = c.NewLevel ? c.Label : levelLabel;
            if (label.empty() || c.Points.empty())
                continue;
            const int width = m.SmallCw * static_cast<int>(label.size());
            // Tries about ten places spread along the contour: 57 points give a stride of 5. With
            // fewer than 10 points the division gives 0, and the minimum of 1 keeps the loop
            // moving.
            const int stride = std::max<int>(1, static_cast<int>(c.Points.size()) / 10);
            for (std::size_t k = 0; k < c.Points.size(); k += static_cast<std::size_t>(stride)) {
                const int x = world.ToDeviceX(c.Points[k].X);
                const int y = world.ToDeviceY(c.Points[k].Y) - m.SmallCh / 2;
                // Places near the frame are passed over, so that a label neither crosses the
                // border nor runs into the axis texts.
                if (y < plot.top + m.SmallCh || y >= plot.bottom - m.SmallCh)
                    continue;
                if (x < plot.left + width / 2 || x >= plot.right - width)
                    continue;
                const IntRect box{x, y, x + width, y + m.SmallCh};
                const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](const IntRect& o) {
                    return box.left < o.right && o.left < box.right && box.top < o.bottom && o.top < box.bottom;
                });
                if (overlaps)
                    continue;
                // The box is recorded so that later labels keep clear of it. A contour for which
                // every place is taken or too near the frame stays without a label.
                placed.push_back(box);
                d.Texts.push_back({x, y, label, 0, 0, DirFont::Small});
                break;
            }
        }
    }
    return d;
}

// Clears the client area before anything else, so an empty set shows plain background and returns
// an empty drawing. The waterfalls and maps then paint into the buffer themselves, while the polar
// plot, which also serves every mode not listed, only returns its description.
DirectivityDrawing DrawDirectivityView(PixelBuffer& pixels, FloatingHorizon& horizon, const CDirectivityData& data,
                                       const DirectivityMap& map, const PolarCurveArray& overlays,
                                       const DirectivityViewState& s, const DirectivityPalette& palette,
                                       const IntRect& client, const DirectivityMetrics& metrics) {
    pixels.FillRect(client.left, client.top, client.right, client.bottom, palette.Background);
    if (data.AngleCount() == 0 || data.FrequencyCount() == 0)
        return {};
    switch (s.DrawMode) {
    case kDirWaterfallByAngle:
    case kDirWaterfallByFrequency:
        return DrawDirectivityWaterfall(pixels, horizon, data, s, palette, client, metrics);
    case kDirContourPlot:
    case kDirFilledContour:
    case kDirColorMap:
        return DrawDirectivityMap(pixels, data, map, s, palette, client, metrics, IsSmallDirectivityGraph(client));
    default:
        return DrawDirectivityPolar(data, overlays, s, palette, client, metrics);
    }
}

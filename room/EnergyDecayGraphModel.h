// room/EnergyDecayGraphModel.h — what the energy decay graph shows, in numbers: the decay and
// energy curves of one band of a response over time in dB, their evaluation, the dB and time
// axes, the cursor and marker read-outs and the zoom of the decay dialog (no wx).
#pragma once

#include "core/PirHeader.h"
#include "room/EnergyDecayBand.h"
#include "ui/GraphModel.h"

#include <string>
#include <vector>

class EnergyDecayGraphModel : public GraphModel {
public:
    EnergyDecayGraphModel();

    // Keeps the response's header, makes both curves with the current tail and method
    // (silent: both at -100 dB) and shows the whole response from 0 dB down 70 dB.
    void SetData(const PirHeader& header, const float* samples);
    // Evaluates the current band into the curves, results, cursor and marker.
    void Compute(const float* samples);

    DecayBandSetup Band;
    const DecayBandResults& Results() const { return results_; }
    const PirHeader& Header() const { return header_; }
    const std::vector<float>& DecayCurve() const { return decay_; }
    const std::vector<float>& EnergyCurve() const { return energy_; }

    float TopDb() const { return topDb_; }
    float RangeDb() const { return rangeDb_; }
    void SetRangeDb(float range);

    // The dialog's zoom: halves the samples per column (not below 1); doubles them up to
    // the whole response, going back to the start when the window would pass the end.
    bool DecayZoomIn();
    bool DecayZoomOut();
    // The whole response; false when it is shown already.
    bool ShowAll();
    // Between cursor and marker (or one sample a column without a marker).
    void ShowRange();

    // Page Up and Page Down zoom as the dialog's zoom does; Left and Right with the right
    // Shift key move the marker (down to 0, up to n - 2), with or without one set. Every
    // other key is the family's.
    Repaint OnKey(Key key, Modifier modifier) override;

    // y in client pixels of a level, clipped to the axis.
    int LevelToY(double db) const;
    // One point a plot column: the largest level of the column's samples (client pixels).
    std::vector<IntPoint> ColumnCurve(const std::vector<float>& curve) const;

    // The client less w at the left, 2.5 h at the top, 3 w / 8 at the right and 3 h below.
    void ComputeMargins(const IntRect& client, int textCx, int textCy) override;

    std::string TitleText() const override { return "Energy decay (dB)"; }
    std::string ZoomLabel() const override { return {}; }
    std::vector<AxisTick> YAxisTicks() const override;
    std::vector<AxisTick> XAxisTicks() const override;
    // "Cursor: %7.3f dB, " and "%8.3f ms  ".
    std::string CursorReadout() const override;
    // "      Diff: %8.3f dB,  %8.3f ms " with a marker inside the response, else empty.
    std::string GateReadout() const override;
    // The F11 box: power mean and largest level of the energy curve from the cursor on.
    std::string TailReport() const;
    bool HasMarkerInside() const { return marker_ >= 0 && marker_ < count_; }

private:
    PirHeader header_{};
    std::vector<float> decay_;
    std::vector<float> energy_;
    DecayBandResults results_;
    float topDb_ = 0;
    float rangeDb_ = 70;
};

// analyser/TfCrossCorrModel.h — the delay-estimation graph in numbers: the phase-transform
// cross-correlation of the averaged cross spectrum, its peak and delay, the navigation of
// the lag axis (scroll, zoom, gain, offset, cursor, marker), labels, read-outs, the
// decision of "Accept" and the text export (no wx).
#pragma once

#include "dsp/GccPhat.h"

#include <string>
#include <vector>

class TfCrossCorrModel {
public:
    // r: room for n floats (the view passes the process-wide generator work buffer).
    explicit TfCrossCorrModel(float* r) : r_(r) {}

    // The plot's size in pixels; the views set it before the first computation and after
    // every resize (the zoom's largest q follows it).
    void SetPlotSize(int width, int height);
    // GCC-PHAT of G (packed, n floats) at rate fs, the peak and the delay; then the view
    // starts afresh (whole record, gain divisor 512, cursor at sample 0, no marker).
    void ComputeFromCrossSpectrum(const float* G, int n, int fs);
    void ResetView();

    // Navigation; each returns true when something changed.
    bool Scroll(int columns);
    bool ZoomIn();
    bool ZoomOut();
    bool ZoomToCursorAndMarker();
    bool ZoomWhole();
    bool GainUp();   // g halved, at least 1
    bool GainDown(); // g doubled, at most 512
    bool SetGain(int g);
    bool MoveOffset(int pixels);
    // The sample under a pixel column counted from the plot's left edge.
    int SampleAtColumn(int x) const;
    void SetCursor(int sample);
    void SetMarker(int sample); // -1 removes it
    void ToggleUnits() { unitsMs_ = !unitsMs_; }

    // "Accept": the delay to pass on, or the message that refuses it.
    struct AcceptDecision {
        bool accepted = false;
        float delayMs = 0;
        std::string message; // shown when not empty
    };
    AcceptDecision Accept() const;

    // Texts of the graph.
    std::string DelayText() const;          // "Est. delay: ..." or "Error:Low cross-correlation"
    std::string DelayEditText() const;      // "%.3f" ms for the "Delay(ms)" edit
    std::string XLabel(int column) const;   // lag of a pixel column, in the chosen units
    std::string YLabel(int y) const;        // value of a pixel row (from the plot's top)
    std::string ZoomText() const;
    std::string CursorText() const;
    std::string MarkerText() const;         // empty without a marker
    // The x positions of the six vertical grid lines and their labels.
    std::vector<int> GridColumns() const;

    // The lines of "xcorr.txt", without line ends.
    std::vector<std::string> ExportLines() const;

    // State.
    const float* Correlation() const { return r_; }
    const CorrelationPeak& Peak() const { return peak_; }
    int N() const { return n_; }
    int Fs() const { return fs_; }
    float DelayMs() const { return delayMs_; }
    int DelaySamples() const { return peak_.delaySamples; }
    int SamplesPerColumn() const { return q_; }
    int PixelsPerSample() const { return z_; }
    int MaxSamplesPerColumn() const;
    int Gain() const { return g_; }
    int Offset() const { return offset_; }
    int FirstVisible() const { return first_; }
    int LastVisible() const;
    int Cursor() const { return cursor_; }
    int Marker() const { return marker_; }
    bool UnitsMs() const { return unitsMs_; }
    int PlotWidth() const { return w_; }
    int PlotHeight() const { return h_; }

private:
    void PullBackFirst();

    float* r_;
    CorrelationPeak peak_;
    int n_ = 0;
    int fs_ = 48000;
    float delayMs_ = 0;
    int w_ = 600;
    int h_ = 300;
    int q_ = 1;
    int z_ = 1;
    int g_ = 512;
    int offset_ = 0;
    int first_ = 0;
    int cursor_ = 0;
    int marker_ = -1;
    bool unitsMs_ = true;
};

// audio/MultitoneFilterDlgModel.h — the numbers of the multitone filter graph (no wx):
// its frequency and level axes, grid lines and labels, the cursor read-out, the range
// list and the arrow keys' growing cursor step.
#pragma once

#include <string>
#include <vector>

class CMultitoneFilter;

// "10" .. "100"; the graph's range is (index + 1) * 10 dB.
std::vector<std::string> FilterRangeItems();
// The chosen range index, kept for the process; 4 (50 dB) at start.
int& FilterRangeIndex();

struct FilterGraphAxes {
    double FLow = 1;      // Hz, logarithmic axis
    double FHigh = 30000;
    double YBottom = -40; // dB
    double YTop = 10;
    int YDivisions = 10;
};
// x from max(first point, 1 Hz) to 30000 Hz, or 50000 / 100000 Hz when the last point lies
// above 30000 / 50000 Hz; y by the range in dB.
FilterGraphAxes MakeFilterGraphAxes(const CMultitoneFilter& filter, int rangeDb);
void FilterGraphYAxis(int rangeDb, double* bottom, double* top, int* divisions);

// A vertical grid line: decades are labelled ("%5.0f"), 2 .. 9 times a decade are not.
struct FilterGridLine {
    double Frequency;
    bool Labelled;
    std::string Label;
};
std::vector<FilterGridLine> FilterGraphXLines(double fLow, double fHigh);
std::string FilterGraphYLabel(double dB);  // "%5.1f"

// Pixel offsets within a plot `width` x `height` (0 at the left and at the top).
double FilterGraphX(const FilterGraphAxes& axes, double f, int width);
double FilterGraphY(const FilterGraphAxes& axes, double dB, int height);
double FilterGraphFrequencyAt(const FilterGraphAxes& axes, int x, int width);

// "Cursor: %7.1f Hz, %.1f dB".
std::string FilterCursorText(double f, double dB);

// The step of the arrow keys: 1 on a fresh press, one more with each auto-repeated key-down,
// back to 1 after the key is released.
class FilterCursorStep {
public:
    int KeyDown();
    void KeyUp() { held_ = false; }

private:
    bool held_ = false;
    int step_ = 0;
};

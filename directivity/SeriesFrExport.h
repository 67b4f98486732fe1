// directivity/SeriesFrExport.h — the smoothed frequency response of each recorded series step:
// the gate at the view's cursor (to its marker), the response on the frequency-response
// window's 720-point grid, its FRD file and its overlay (no wx).
#pragma once

#include <memory>
#include <string>

#include "core/PirHeader.h"
#include "fr/FrOverlays.h"
#include "fr/FrResponse.h"

struct PirAnalysisSettings;

// The gate of a step: from the cursor to the marker (either way round, 256 .. N samples) or,
// without a marker (-1), N samples from the cursor. False when fewer than N samples follow the
// cursor: that step has no frequency response.
bool SeriesGate(int count, int cursor, int marker, int fftLength, int* start, int* length);

// The response of `samples` through the gate, with the analysis settings' FFT length, gate
// taper and phase delay and the window's smoothing and units. False when the gate does not
// fit (see SeriesGate) or the settings are unusable. `gateLength` is the gate used.
bool SeriesFrequencyResponse(const PirHeader& header, const float* samples, int cursor, int marker,
                             const PirAnalysisSettings& analysis, int smoothing, int pressureUnit, FrResponse* response,
                             int* gateLength);

// "%9.3f\t %.4f\t %.4f\n" per grid point: Hz, dB, degrees. False when it cannot be written.
bool WriteSeriesFrd(const std::string& path, const FrResponse& response);

// The overlay of one step, named after its file; its colour follows the overlays before it.
std::unique_ptr<CSavedFr> SeriesOverlay(const FrResponse& response, const std::string& name, int overlaysBefore,
                                        int gateLength);

// More than 100 steps would leave too many overlays to tell apart: the option is dropped.
bool SeriesTakesOverlays(int start, int step, int stop);

// The overlays one series adds at most, whatever its steps: a series of a repeated angle, or
// one restarted after Break/Stop, goes on without end.
inline constexpr int kMaxSeriesOverlays = 101;

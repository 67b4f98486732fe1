// analyser/RtaTargets.h — the analyser's fixed overlays and multitone curves kept in the
// document's spectrum-target array, their text files and their legend (no wx).
#pragma once

#include "analyser/RtaModel.h"
#include "core/TargetCurves.h"

#include <memory>
#include <string>
#include <vector>

// The smoothed ("SmoothedTarget", kind 2) or band ("OctBands", kind 3) spectrum frozen with
// a level offset; nullptr on another axis or when the axis has not 4 .. 720 points.
std::unique_ptr<CTargetSpectrum> FreezeAxisCurve(const RtaModel& model, float offsetDb);

// The multitone curves of the shown spectrum: the levels at the tones ("Multitone") and
// the third-octave density of what lies between them ("MDS"), both of the axis's kind.
// False for the DIM signal (multitone type above 3), no tones or no spectrum.
bool MakeMultitoneCurves(const RtaModel& model, const GeneratorSettings& gen,
                         std::unique_ptr<CTargetSpectrum>* tones, std::unique_ptr<CTargetSpectrum>* distortion);

// The lines of a multitone file ("Multitone" or "Multitone distortion" as the title).
std::vector<std::string> MultitoneFileLines(const CTargetSpectrum& curve, const char* title);
// The distortion file's name: every ".txt" becomes "-mdist.txt", or "-mdist.txt" is appended.
std::string MultitoneDistortionFileName(const std::string& name);

// When the freeze and the multitone save are offered.
bool FixedOverlayEnabled(int axisType, const GeneratorSettings& gen);
bool MultitoneSaveEnabled(int axisType, const GeneratorSettings& gen);

// Whether a target record is drawn on the axis: band curves only in band mode and smoothed
// curves only in smoothing mode, each at its own density; a fixed overlay of another kind
// only on the linear and logarithmic axes; plain targets everywhere.
bool TargetShownOnAxis(const CTargetSpectrum& target, int axisType, int density);

// A legend row for a target: "Tgt%d" for targets, "Fov%d" for shown fixed overlays, which
// get the colour index (n mod 13) + 2 for the n-th shown one (written into the record).
struct TargetLegendEntry {
    std::string Text;
    int ColourIndex; // 0 the target colour, else the overlay colour of that index
    const CTargetSpectrum* Target;
};
std::vector<TargetLegendEntry> TargetLegend(TargetSpectrumArray& targets, int axisType, int density);

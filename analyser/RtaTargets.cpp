// analyser/RtaTargets.cpp — fixed overlays, multitone curves and the target legend.
#include "analyser/RtaTargets.h"

#include <cstdio>

std::unique_ptr<CTargetSpectrum> FreezeAxisCurve(const RtaModel& model, float offsetDb) {
    const RtaViewSettings& s = model.Settings();
    const CLogFreqAxis& axis = model.Axis();
    // A null result means that nothing can be frozen, so callers must test for it.
    if ((s.FrAxisType != 2 && s.FrAxisType != 3) || axis.Count() < 4 || axis.Count() > 720)
        return nullptr;
    auto curve = std::make_unique<CTargetSpectrum>();
    curve->Type = s.FrAxisType;
    curve->Name = s.FrAxisType == 2 ? "SmoothedTarget" : "OctBands";
    curve->Count = axis.Count();
    curve->BandsPerOctave = s.Smoothing;
    // 1 for a density spectrum, else 0. TargetShownOnAxis compares it with the current density, so
    // a frozen curve is hidden while the other kind of level is shown.
    curve->ModeKey = s.SpectrumMode == 2;
    curve->Flag = 1;
    // Any value but 0 marks a fixed overlay, as 0 stands for a plain target; TargetLegend replaces
    // it with the colour index when the curve is shown.
    curve->PenIndex = 1;
    for (int i = 0; i < axis.Count(); ++i) {
        // The points are copied, so the curve stays as it is when the model's axis is computed
        // again. The offset moves the levels only.
        curve->Freq.push_back(axis.Frequency(i));
        curve->Mag.push_back(axis.Value(i) + offsetDb);
    }
    return curve;
}

bool MakeMultitoneCurves(const RtaModel& model, const GeneratorSettings& gen,
                         std::unique_ptr<CTargetSpectrum>* tones, std::unique_ptr<CTargetSpectrum>* distortion) {
    const int m = model.Bins();
    // On false neither output pointer is touched.
    if (gen.MultitoneType > 3 || gen.NumTones <= 0 || m < 4)
        return false;
    // Smoothing and band axes fall back to kind 1, because these curves are drawn on the linear
    // and logarithmic axes only.
    const int kind = model.Settings().FrAxisType <= 1 ? model.Settings().FrAxisType : 1;
    const float df = model.Df();
    auto toneCurve = std::make_unique<CTargetSpectrum>();
    toneCurve->Type = kind;
    toneCurve->Name = "Multitone";
    toneCurve->Flag = 1;
    toneCurve->PenIndex = 1;
    // Each tone's bin takes its upper neighbour's power, so that what remains is the
    // distortion and noise between the tones.
    std::vector<float> between(model.Power(), model.Power() + m);
    for (int j = 0; j < gen.NumTones; ++j) {
        // Rounds to the nearest bin, and the point is placed at the bin's frequency, not the
        // tone's: 1000 Hz at df 1.5 gives bin 667, drawn at 1000.5 Hz.
        const int k = int(gen.Tones[j] / df + 0.5f);
        // Leaves out bin 0 and everything from the last bin up, since the replacement below reads
        // bin k + 1.
        if (k < 1 || k >= m - 1)
            continue;
        toneCurve->Freq.push_back(k * df);
        toneCurve->Mag.push_back(model.Levels()[k]);
        between[k] = between[k + 1];
    }
    toneCurve->Count = int(toneCurve->Freq.size());

    // A local axis, so the model's own axis and levels stay untouched. It has three bands per
    // octave whatever the Smoothing setting.
    CLogFreqAxis axis;
    axis.LogAxis = 1;
    axis.Averaging = 1;
    axis.BandShapeWeighting = model.Settings().FilteredSmoothing;
    axis.Init(3, model.SampleRate(), model.FftLength());
    axis.Smooth(between.data(), float(model.LevelOffset()));
    // Power() is the spectrum without compensation, so the correction is added here, once, at the
    // band frequencies.
    if (CFrCompData* compensation = model.CompensationCurve())
        compensation->ApplyToCurve(axis.Frequencies(), axis.Values(), axis.Count());
    auto mds = std::make_unique<CTargetSpectrum>();
    mds->Type = kind;
    mds->Name = "MDS";
    mds->Flag = 1;
    mds->PenIndex = 1;
    mds->BandsPerOctave = 3;
    mds->Count = axis.Count();
    for (int i = 0; i < axis.Count(); ++i) {
        mds->Freq.push_back(axis.Frequency(i));
        mds->Mag.push_back(axis.Value(i));
    }
    *tones = std::move(toneCurve);
    *distortion = std::move(mds);
    return true;
}

std::vector<std::string> MultitoneFileLines(const CTargetSpectrum& curve, const char* title) {
    std::vector<std::string> lines = {title, "Fr(Hz)     Magn(dB)"};
    char text[64];
    // Count governs the loop, so it must not exceed the number of entries in Freq and Mag.
    for (int i = 0; i < curve.Count; ++i) {
        std::snprintf(text, sizeof text, "%10.2f  %.2f", curve.Freq[i], curve.Mag[i]);
        lines.push_back(text);
    }
    return lines;
}

std::string MultitoneDistortionFileName(const std::string& name) {
    // Looks for ".txt" anywhere, not just at the end: "a.txt.b" becomes "a-mdist.txt.b", while "a"
    // becomes "a-mdist.txt".
    if (name.find(".txt") == std::string::npos)
        return name + "-mdist.txt";
    std::string result;
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, 4, ".txt") == 0) {
            result += "-mdist.txt";
            i += 4;
        } else {
            result += name[i++];
        }
    }
    return result;
}

bool FixedOverlayEnabled(int axisType, const GeneratorSettings& gen) {
    return axisType == 2 || axisType == 3 || gen.SpectrumGenType == 8;
}

bool MultitoneSaveEnabled(int axisType, const GeneratorSettings& gen) {
    return gen.SpectrumGenType == 8 && gen.MultitoneType >= 0 && gen.MultitoneType <= 3 && axisType <= 1;
}

bool TargetShownOnAxis(const CTargetSpectrum& t, int axisType, int density) {
    // Tested first, so a plain target is shown whatever its Type or ModeKey.
    if (t.PenIndex == 0)
        return true;
    if (t.Type == 3)
        return axisType == 3 && t.ModeKey == density;
    if (t.Type == 2)
        return axisType == 2 && t.ModeKey == density;
    return axisType <= 1;
}

std::vector<TargetLegendEntry> TargetLegend(TargetSpectrumArray& targets, int axisType, int density) {
    std::vector<TargetLegendEntry> entries;
    int targetNumber = 0, shownFixed = 0;
    char text[32];
    for (const auto& t : targets) {
        if (t->PenIndex == 0) {
            std::snprintf(text, sizeof text, "Tgt%d", ++targetNumber);
            entries.push_back({text, 0, t.get()});
        } else if (TargetShownOnAxis(*t, axisType, density)) {
            // Gives 2 to 14 and then repeats: the first shown overlay gets 2, the 13th 14, the
            // 14th 2 again. The + 2 keeps the result off 0, which would turn the overlay into a
            // plain target. Hidden overlays keep their index and use up no number.
            t->PenIndex = (shownFixed % 13) + 2;
            std::snprintf(text, sizeof text, "Fov%d", ++shownFixed);
            // The entry points into the target array without owning the record, so the legend must
            // not outlive it.
            entries.push_back({text, t->PenIndex, t.get()});
        }
    }
    return entries;
}

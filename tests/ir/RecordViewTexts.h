// tests/ir/RecordViewTexts.h — the downstream step of the record readers' mutation rows: an
// accepted record goes through everything that shows or analyses it headless (the
// impulse-response view, the energy-time curve and the step response with their exports,
// the power spectrum of the record window, the document's exports), and what they write is
// handed back as text for the sweep to scan.
#pragma once

#include "tests/core/RecordPromises.h"

#include "ir/EtcCurve.h"
#include "ir/PirGraphModel.h"
#include "ir/RecordSpectrum.h"
#include "ir/StepResponse.h"
#include "ui/GraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The title, both axes and the read-outs of a laid-out graph.
inline void AppendRecordGraphTexts(const GraphModel& model, std::vector<std::string>* texts) {
    texts->push_back(model.TitleText());
    for (const AxisTick& tick : model.XAxisTicks()) texts->push_back(tick.label);
    for (const AxisTick& tick : model.YAxisTicks()) texts->push_back(tick.label);
    texts->insert(texts->end(), {model.ZoomLabel(), model.CursorReadout(), model.GateReadout()});
}

inline void AppendLines(const std::vector<std::string>& lines, std::vector<std::string>* texts) {
    texts->insert(texts->end(), lines.begin(), lines.end());
}

// `samples` holds h.NumSamples values the reader accepted.
inline void AppendRecordViewTexts(const PirHeader& h, const float* samples, std::vector<std::string>* texts) {
    AppendRecordExports(h, samples, texts);
    const int count = h.NumSamples;
    const IntRect window{0, 0, 900, 600};

    PirGraphModel view;
    view.ComputePirMargins(window, 56, 14);
    view.LoadRecord(samples, count, h.SampleRate, h.RecordKind, h.CursorPos, h.MarkerPos, 1);
    view.SetOverlay(samples, count, h.SampleRate);
    (void)view.Curve();
    (void)view.OverlayCurve();
    view.CursorToPeak();
    AppendRecordGraphTexts(view, texts);
    texts->push_back(view.AmplitudeUnitText());
    view.ToggleAmplitudeUnit();
    AppendRecordGraphTexts(view, texts);

    // The envelope is taken of at most its own longest record, as its window does. The CSV
    // export prints the numbers of the text export with other separators and headings: it is
    // read for the first window only: read for each, it took a fifth of the sweep.
    const int etcCount = std::min(count, kEtcMaxSamples);
    for (int windowType : {kEtcUniform, kEtcHalfHann, kEtcSpeech, kEtcCausal}) {
        EtcGraphModel etc;
        etc.ComputeMargins(window, 56, 14);
        etc.SetRecord(samples, etcCount, h.SampleRate, h.RecordKind, windowType, 1, 1);
        std::vector<IntPoint> points;
        etc.BuildEnvelopeCurve(points);
        AppendRecordGraphTexts(etc, texts);
        AppendLines(EtcExportLines(etc.Envelope().data(), etcCount, h.SampleRate, false), texts);
        if (windowType == kEtcUniform)
            AppendLines(EtcExportLines(etc.Envelope().data(), etcCount, h.SampleRate, true), texts);
    }

    StepGraphModel step;
    step.ComputeMargins(window, 56, 14);
    step.SetRecord(samples, count, h.SampleRate, h.CursorPos, 1, 1);
    AppendRecordGraphTexts(step, texts);
    for (bool csv : {false, true})
        AppendLines(StepExportLines(step.Step().data(), count, h.SampleRate, csv), texts);

    // The record window's spectrum, one transform and averaged segments, as levels in dB.
    for (int n : {64, 1024}) {
        std::vector<float> scratch(static_cast<std::size_t>(n)), power(static_cast<std::size_t>(n / 2));
        if (ComputeRecordPowerSpectrum(samples, count, n, 1, scratch.data(), power.data()) == 0)
            continue;
        std::string levels;
        for (int k = 1; k < n / 2; ++k) {
            char level[32];
            std::snprintf(level, sizeof level, " %.2f", 10.0 * std::log10(double(power[static_cast<std::size_t>(k)])));
            levels += level;
        }
        texts->push_back(levels);
    }
}

// tests/core/TargetSpectrumRow.h — the target spectrum text reader as a mutation sweep row,
// with what an accepted curve goes through as a parameter: core's own test checks the curve,
// the analyser's draws it on every axis of its graph.
#pragma once

#include "core/RtaDocData.h"
#include "core/TargetCurves.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// What an accepted curve goes through; a non-empty text names a fault.
using TargetUse = std::function<std::string(RtaDocData& doc)>;

// A target curve the analyser can draw on its log-frequency axis and dB scale.
inline std::string TargetSpectrumProblem(const CTargetSpectrum& curve) {
    const std::size_t count = curve.Freq.size();
    if (curve.Count < 3 || curve.Count > kMaxTargetSpectrumPoints || static_cast<std::size_t>(curve.Count) != count ||
        curve.Mag.size() != count)
        return "point count " + std::to_string(curve.Count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(curve.Freq[i]) || !std::isfinite(curve.Mag[i]))
            return "point " + std::to_string(i) + " is not finite";
        if (std::fabs(curve.Mag[i]) > 200.0f)
            return "magnitude " + std::to_string(curve.Mag[i]);
        if (i > 0 && curve.Freq[i] < curve.Freq[i - 1])
            return "frequencies descend at point " + std::to_string(i);
    }
    return {};
}

// The target spectrum loader reads a file by name: each damaged copy is written first. An
// accepted curve is the document's last target while `use` runs.
inline ReaderCase TargetSpectrumRow(RtaDocData& doc, const TempFolder& folder, TargetUse use = {}) {
    const std::vector<std::string> seeds = {
        "Frequency Magnitude\n20 -3\n100 0\n1000 1.5\n10000 -2\n20000 -6\n",
        "# room curve\r\n, 31.5,\t2.5e0\r\n63 1\r\n.125e3 0\r\n250 -0.5\r\n",
    };
    return {"target spectrum text", seeds, 40, [&doc, &folder, use](const std::string& bytes) {
                const auto path = folder / "target.txt";
                WriteWholeFile(path, bytes);
                RecordingMessages messages;
                const std::size_t before = doc.TargetSpectra.size();
                ReadOutcome outcome;
                outcome.accepted = doc.LoadTargetSpectrumTxt(path.string(), 1) == 1;
                if (!outcome.accepted) {
                    if (messages.shown.size() != 1)
                        outcome.problem = "refused with " + std::to_string(messages.shown.size()) + " messages";
                    else if (doc.TargetSpectra.size() != before)
                        outcome.problem = "refusal changed the target list";
                    return outcome;
                }
                if (!messages.shown.empty())
                    outcome.problem = "accepted with a message: " + messages.shown.front();
                else if (doc.TargetSpectra.size() != before + 1)
                    outcome.problem = "no curve was added";
                else
                    outcome.problem = TargetSpectrumProblem(*doc.TargetSpectra.back());
                if (outcome.problem.empty() && use)
                    outcome.problem = use(doc);
                doc.DeleteLastTargetSpectrum();
                return outcome;
            }};
}


// The frequency-response readers in the seeded mutation sweep: .sfo overlay files and target
// text files (the impedance files have one row a format, beside their last reader in
// tests/steppedsine). A refusal leaves the overlay array as it was; an acceptance gives
// records the graph can hold (kinds, point counts and colour slots inside their arrays,
// three or more ascending points of finite numbers).
#include "core/SettingsRecords.h"
#include "fr/FrGraphModel.h"
#include "fr/SfoFile.h"
#include "fr/TargetCurveData.h"
#include "ir/ResponseGating.h"

#include "GatedRoomResponse.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::string Le32(const void* value) { return std::string(static_cast<const char*>(value), 4); }

// An .sfo file of `count` overlays of `points` points each.
std::string SfoSeed(int kind, int count, int points) {
    std::string bytes("SFO\0", 4);
    const std::int32_t header[3] = {256, kind, count};
    for (std::int32_t v : header)
        bytes += Le32(&v);
    for (int r = 0; r < count; ++r) {
        const std::int32_t fields[4] = {kind, points, 1, r % 15};
        for (std::int32_t v : fields)
            bytes += Le32(&v);
        const float limit = 11.7f;
        bytes += Le32(&limit);
        for (int part = 0; part < (kind == 1 || kind == 3 ? 3 : 2); ++part)
            for (int i = 0; i < points; ++i) {
                const float v = part == 0 ? 20.0f * (i + 1) : 0.5f * i - part;
                bytes += Le32(&v);
            }
        const std::string name = "overlay " + std::to_string(r);
        const std::int32_t length = static_cast<std::int32_t>(name.size());
        bytes += Le32(&length) + name;
    }
    return bytes;
}

std::string ProblemOfCurve(const std::vector<float>& f, const std::vector<float>& m) {
    if (f.size() < 3 || f.size() != m.size())
        return "fewer than three points, or unpaired";
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (!std::isfinite(f[i]) || !std::isfinite(m[i]))
            return "a value that is not finite";
        if (i > 0 && f[i] < f[i - 1])
            return "descending frequencies";
    }
    return {};
}

// The smoothed response of a short room-like record, the graph that the overlays meet when
// they are averaged, subtracted and merged.
class SfoConsumers {
public:
    std::unique_ptr<FrGraphModel> Graph(int plotKind, FrViewSettings* settings) {
        *settings = FrViewSettings{};
        settings->PlotKind = plotKind;
        auto graph = std::make_unique<FrGraphModel>(settings);
        graph->InitResponse(response_.header, response_.spectrum.data(), response_.analysis);
        graph->ComputeMargins({0, 0, 800, 500}, 64, 16);
        graph->PrepareDrawing(0);
        return graph;
    }
    // An .sfo file of the graph's own curve in `plotKind`: overlays on its grid, which the
    // edits accept.
    std::string SeedOnTheGrid(int plotKind, const std::string& path) {
        auto graph = Graph(plotKind, &editSettings_);
        GetFrOverlayArray(plotKind)->clear();
        graph->AddOverlayWhole();
        graph->AddOverlayToCursor();
        (*GetFrOverlayArray(plotKind))[1]->Visible = 0;
        SaveFrOverlays(path, plotKind);
        GetFrOverlayArray(plotKind)->clear();
        return ReadWholeFile(path);
    }
    // Everything that reads the overlays of `plotKind` (the graph's curves, its edits in the
    // magnitude view, the text export); the texts they write go to `texts`.
    std::string Use(int plotKind, const std::string& exportPath, std::vector<std::string>* texts) {
        RecordingMessages answers;
        answers.answer = false;  // keep the overlays after averaging
        for (const auto& overlay : *GetFrOverlayArray(plotKind)) {
            ExportFrOverlaysText(*overlay, exportPath);
            texts->push_back(ReadWholeFile(exportPath));
        }
        // The edits need overlays on the graph's grid and change the response: only then a
        // graph of its own, else the one kept for drawing (building one is the sweep's cost).
        bool onTheGrid = false;
        std::unique_ptr<FrGraphModel>& kept = drawing_[plotKind];
        if (!kept)
            kept = Graph(plotKind, &drawingSettings_[plotKind]);
        for (const auto& overlay : *GetFrOverlayArray(plotKind))
            onTheGrid = onTheGrid || kept->IsSameGrid(*overlay);
        std::unique_ptr<FrGraphModel> edited = plotKind == 1 && onTheGrid ? Graph(plotKind, &editSettings_) : nullptr;
        FrGraphModel* graph = edited ? edited.get() : kept.get();
        if (edited) {
            graph->PowerAverageOverlays();
            graph->SubtractOverlay();
            graph->SubtractFromOverlay();
            graph->MergeOverlayBelow();
            graph->MergeOverlayAbove();
            graph->PrepareDrawing(0);
            const FrResponse& r = graph->Response();
            for (int i = 0; i < r.Count(); ++i)
                if (!std::isfinite(r.Magnitude()[i]))
                    return "an overlay carried a value that is no number into the response";
        }
        (void)graph->Curves();
        texts->push_back(graph->CursorReadout());
        texts->push_back(graph->CornerText());
        for (const AxisTick& tick : graph->YAxisTicks()) texts->push_back(tick.label);
        for (const AxisTick& tick : graph->XAxisTicks()) texts->push_back(tick.label);
        return {};
    }

private:
    GatedRoomResponse response_;
    FrViewSettings editSettings_;
    FrViewSettings drawingSettings_[5];
    std::unique_ptr<FrGraphModel> drawing_[5];
};

}  // namespace

TEST(FrReaderMutations, SfoFiles) {
    TempFolder folder;
    const std::string path = (folder / "m.sfo").string();
    ReaderCase reader;
    reader.name = ".sfo";
    const std::string exportPath = (folder / "overlay.txt").string();
    SfoConsumers consumers;
    reader.seeds = {SfoSeed(1, 2, 5), SfoSeed(2, 1, 30), SfoSeed(4, 3, 2),
                    consumers.SeedOnTheGrid(1, (folder / "grid.sfo").string())};
    reader.headerBytes = 40;
    reader.read = [&](const std::string& bytes) {
        WriteWholeFile(path, bytes);
        ReadOutcome outcome;
        RecordingMessages quiet;
        for (int kind : {1, 2, 4}) {
            FrOverlayArray& array = *GetFrOverlayArray(kind);
            array.clear();
            array.push_back(std::make_unique<CSavedFr>());
            array[0]->Name = "kept";
            const bool accepted = LoadFrOverlays(path, kind);
            outcome.accepted = outcome.accepted || accepted;
            if (!accepted && (array.size() != 1 || array[0]->Name != "kept"))
                outcome.problem = "a refused file changed the array";
            for (std::size_t i = 1; accepted && i < array.size(); ++i) {
                const CSavedFr& o = *array[i];
                if (o.PlotKind < 1 || o.PlotKind > 4 || o.Count < 1 || o.Count > kFrOverlayPoints || o.ColorSlot < 0 ||
                    o.ColorSlot > 14)
                    outcome.problem = "an accepted record outside its arrays";
            }
            if (accepted && outcome.problem.empty()) {
                array.erase(array.begin());  // the marker overlay is no curve of the graph
                outcome.problem = consumers.Use(kind, exportPath, &outcome.texts);
            }
            array.clear();
        }
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader, 2000);
}

TEST(FrReaderMutations, TextCurves) {
    TempFolder folder;
    const std::string path = (folder / "m.txt").string();
    ReaderCase reader;
    reader.name = "frequency-response text";
    reader.seeds = {"Freq Mag\r\n10 8 0\r\n100 30 45\r\n1000 6 -10\r\n2000 5\r\n",
                    "20,1.5\n25,1.25\n31.5,-0.5\n40,0\n50,2e-1\n"};
    reader.headerBytes = 16;
    reader.read = [&](const std::string& bytes) {
        WriteWholeFile(path, bytes);
        ReadOutcome outcome;
        RecordingMessages quiet;
        CTargetCurveData target;
        const bool loaded = target.LoadText(path, true);
        if (loaded) {
            outcome.problem = ProblemOfCurve(target.Freq, target.Magnitude);
            for (float m : target.Magnitude)
                if (m < -200 || m > 200)
                    outcome.problem = "a target level outside -200 .. 200 dB";
            if (target.Freq.size() > kTargetMaxLoadedPoints + 1 || target.Phase.size() != target.Freq.size())
                outcome.problem = "a target outside its table";
        }
        if (!loaded && !target.Freq.empty())
            outcome.problem = "a refused target left points behind";
        outcome.accepted = loaded;
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader, 2000);
}

// analyser/TfCommandView.h — what the single-channel and the dual-channel transfer-function
// views share: the blocks handed to the model, the canvas's questions answered from a
// TfViewModel and its graph, and the export, overlay, target and axis commands of menu 130.
// Each view adds its estimate, its texts and its own commands.
#pragma once

#include "analyser/LiveFrequencyView.h"
#include "analyser/TfGraphModel.h"
#include "analyser/TfViewModel.h"

#include <string>
#include <vector>

// Where the two views differ in the shared commands: the names and filters of the file
// dialogs, the overlay, the settings field of "Show difference" and the target curves.
struct TfViewCommandTexts {
    const char* exportStem;    // the proposed export file, without its ending
    const char* csvFilter;     // of the CSV export
    const char* overlayFilter; // of "Save overlay"
    CSpectrumOverlay& (*overlay)();
    int AnalyzerSettings::*differenceField;
    TargetFrMagArray RtaDocData::*targets;
};

class CTfCommandView : public CLiveFrequencyView {
public:
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    void SetThickStyle(int thickLines, int thickGrid) override;

    // The commands with their file already chosen; the file's message on a refusal.
    virtual bool ExportTo(const std::string& path, bool csv) = 0;
    bool LoadOverlay(const std::string& path);
    bool SaveOverlay(const std::string& path);

    // The display arrays and scale brought up to date before a paint.
    void PrepareToPaint() override;
    std::vector<GraphStroke> GraphStrokes() const override { return graph_->Strokes(); }
    std::vector<LegendEntry> GraphLegend(const GraphColors& colors) override { return graph_->Legend(colors); }
    // The model's acquisition text and the date with seconds, along the plot.
    LiveCopyHeader CopyHeader() const override;
    void PlaceCursorAtPixel(int x) override { graph_->PlaceCursorAtPixel(x); }
    void MoveCursor(int dir) override { model_->MoveCursor(dir); }
    void CursorKeyReleased() override { model_->KeyUp(); }

protected:
    explicit CTfCommandView(const TfViewCommandTexts& texts) : texts_(texts) {}
    // The view's model and graph, members of the view; given in its constructor.
    void Bind(TfViewModel& model, TfGraphModel& graph) {
        model_ = &model;
        graph_ = &graph;
    }

    // The view's estimate of the document's block.
    virtual void TakeBlock(CRtaDoc& doc) = 0;
    // The view's own commands and their menu state, asked before the shared ones; true when
    // the command was the view's.
    virtual bool OnOwnCommand(int /*id*/) { return false; }
    virtual bool OnOwnUpdate(wxUpdateUIEvent& event) = 0;

    FrequencyGraphModel& CanvasGraph() override { return *graph_; }
    void AttachDocument(CRtaDoc& doc) override;
    bool DragStaysInPlot() const override { return true; }
    bool StepModel(LiveStep step, int d) override;
    void RestartAveraging() override { model_->RestartAveraging(); }
    bool ThickLinesOn() const override { return model_->ThickLines() != 0; }
    bool ThickGridOn() const override { return model_->ThickGrid() != 0; }

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    const TfViewCommandTexts& texts_;
    TfViewModel* model_ = nullptr;
    TfGraphModel* graph_ = nullptr;

    wxDECLARE_ABSTRACT_CLASS(CTfCommandView);
    wxDECLARE_EVENT_TABLE();
};

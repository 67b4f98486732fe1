// analyser/CorrView.h — the single-channel transfer-function view in the main frame: takes
// the blocks of the chosen input channel the frame hands it, estimates the response to the
// program's own periodic noise and shows it on the live-frequency graph base, with the
// commands of its menu (the frame's menu 130).
#pragma once

#include "analyser/CorrModel.h"
#include "analyser/LiveFrequencyView.h"
#include "analyser/TfGraphModel.h"

#include <string>
#include <vector>

class CCorrView : public CLiveFrequencyView, public IConvertToImpulseResponse {
public:
    CCorrView();

    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    void OnGraphSetup() override;
    void SetThickStyle(int thickLines, int thickGrid) override;
    // The response as the document's impulse response (kind 1, onset on sample 300); the
    // document is marked modified, so that closing it asks first.
    void ConvertToImpulseResponse() override;

    CorrModel& Model() { return model_; }
    TfGraphModel& Graph() { return graph_; }

    // The commands with their file already chosen; the file's message on a refusal.
    bool ExportTo(const std::string& path, bool csv);
    bool LoadOverlay(const std::string& path);
    bool SaveOverlay(const std::string& path);

    void PrepareToPaint() override;
    std::vector<GraphStroke> GraphStrokes() const override { return graph_.Strokes(); }
    std::vector<LegendEntry> GraphLegend(const GraphColors& colors) override { return graph_.Legend(colors); }
    // "Single Ch: Fs=..., FFTsize=..., Window=..." and the date with seconds, along the plot.
    LiveCopyHeader CopyHeader() const override;
    void PlaceCursorAtPixel(int x) override { graph_.PlaceCursorAtPixel(x); }
    void MoveCursor(int dir) override { model_.MoveCursor(dir); }
    void CursorKeyReleased() override { model_.KeyUp(); }

protected:
    FrequencyGraphModel& CanvasGraph() override { return graph_; }
    void AttachDocument(CRtaDoc& doc) override;
    bool DragStaysInPlot() const override { return true; }
    bool StepModel(LiveStep step, int d) override;
    void RestartAveraging() override { model_.RestartAveraging(); }
    bool ThickLinesOn() const override { return model_.ThickLines() != 0; }
    bool ThickGridOn() const override { return model_.ThickGrid() != 0; }

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    // The excitation spectrum X, the averaged cross spectrum S, the response H and the
    // display magnitude M: parts of the process-wide buffers, or of ownArrays_ when those
    // are missing.
    struct WorkArrays {
        const float* X;
        float* S;
        float* H;
        float* M;
    };
    std::vector<float> ownArrays_;
    WorkArrays arrays_;
    CorrModel model_;
    TfGraphModel graph_;

    wxDECLARE_DYNAMIC_CLASS(CCorrView);
    wxDECLARE_EVENT_TABLE();
};

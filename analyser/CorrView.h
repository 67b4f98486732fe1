// analyser/CorrView.h — the single-channel transfer-function view in the main frame: takes
// the blocks of the chosen input channel the frame hands it, estimates the response to the
// program's own periodic noise, shows it on a member of the graph-window family and owns
// the commands of its menu (the frame's menu 130).
#pragma once

#include "analyser/CorrModel.h"
#include "analyser/TfGraphModel.h"
#include "ui/ViewHost.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

class CRtaDoc;
class CCorrCanvas;

class CCorrView : public wxView, public IAnalyzerView, public IFrameGraphView, public IConvertToImpulseResponse {
public:
    CCorrView();
    ~CCorrView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;

    void StepGraphTop(int d) override;
    void StepGraphRange(int d) override;
    void StepLowFrequency(int d) override;
    void StepHighFrequency(int d) override;
    void OnGraphSetup() override;
    void SetThickStyle(int thickLines, int thickGrid) override;
    void UpdateColors() override;
    void UseBwColors() override;
    void UseNormalColors() override;
    bool CursorAndMarker(int*, int*) const override { return false; }
    // The response as the document's impulse response (kind 1, onset on sample 300); the
    // document is marked modified, so that closing it asks first.
    void ConvertToImpulseResponse() override;

    CorrModel& Model() { return model_; }
    TfGraphModel& Graph() { return graph_; }
    wxWindow* Canvas() const;
    CRtaDoc* Document() const;
    void Redraw();

    // The commands with their file already chosen; the file's message on a refusal.
    bool ExportTo(const std::string& path, bool csv);
    bool LoadOverlay(const std::string& path);
    bool SaveOverlay(const std::string& path);

private:
    friend class CCorrCanvas;
    void PrepareToPaint();
    void Restyle(bool bw);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnRestartAveraging(wxCommandEvent& event);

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
    CCorrCanvas* canvas_ = nullptr;
    wxWeakRef<wxWindow> canvasAlive_;

    wxDECLARE_DYNAMIC_CLASS(CCorrView);
    wxDECLARE_EVENT_TABLE();
};

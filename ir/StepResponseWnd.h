// ir/StepResponseWnd.h — the step-response window: the graph that draws a StepGraphModel
// with its overlay, and the dialog with offset, gain, zoom, scroll, overlay and exports.
#pragma once

#include "ir/StepResponse.h"
#include "ir/RecordGraphWindow.h"

#include <string>

class CRtaDoc;

struct StepModelHolder {
    StepGraphModel stepModel;
};

class CStepView : private StepModelHolder, public CRecordGraphWindow {
public:
    CStepView(wxWindow* parent, wxWindowID id);
    // Keeps the zoom for the next step-response window.
    ~CStepView() override;

    // Computes the step response of the document's record and resets the display.
    void SetData(const CRtaDoc& document);
    StepGraphModel& Step() { return stepModel; }

    void SetAsOverlay();
    void DeleteOverlay();
    // The "stepresp" exports.
    std::vector<std::string> ExportLines(bool csv) const override;
    std::string ExportFileName(bool csv) const override { return csv ? "stepresp.csv" : "stepresp.txt"; }

protected:
    void DrawOverlay(wxDC& dc) override;
};

enum StepDialogId : int {
    IDD_STEP_RESPONSE = 181,
    IDC_STEP_GRAPH = 1157,
    ID_STEP_EXPORT_TEXT = 165,
    ID_STEP_EXPORT_CSV = 37758,
    ID_STEP_SET_OVERLAY = 37696,
    ID_STEP_DELETE_OVERLAY = 37697,
};

// The modal "Step Response" dialog over a document's impulse response.
class CStepViewDlg : public CGraphHostDialog {
public:
    CStepViewDlg(wxWindow* parent, CRtaDoc* document);

    bool OnInitDialog() override;
    CStepView* View() const { return view_; }

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();

private:
    void OnCommand(wxCommandEvent& event);
    void OnBwBackground(wxCommandEvent& event) override;

    CRtaDoc* document_;
    CStepView* view_ = nullptr;
};

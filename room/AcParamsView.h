// room/AcParamsView.h — the room-parameter graph window ("AcParamsViewCtrlClass") and its
// axis setup dialog "Acoustic Parameters Graph Setup" (dialog 265).
#pragma once

#include "room/AcParamsGraphModel.h"
#include "ui/BandLevelGraphWindow.h"

#include <wx/dialog.h>

#include <string>

// Holds the model so that it exists before the window that draws it.
struct AcParamsModelHolder {
    AcParamsGraphModel acModel;
};

class CAcParamsView : private AcParamsModelHolder, public CBandLevelGraphWindow {
public:
    CAcParamsView(wxWindow* parent, wxWindowID id);

    AcParamsGraphModel& Params() { return acModel; }
    const AcParamsGraphModel& Params() const { return acModel; }

    void SetData(const CRevEstData* record, int kind);
    void SetParameterType(int kind);
    // Curve pens always thick; the grid as the thick-grid flag says.
    void SetBwColors();
    void SetNormalColors();
    void ApplyAxisSettings();
    void StepAxisTop(int delta);
    void ShiftAxis(int delta);
    void FitAxis();
    // Overlays of the displayed record; each redraws.
    bool AddOverlay();
    bool ReplaceOverlay(int index);
    void DeleteAllOverlays();
    void DeleteLastOverlay();
    // The overlay manager, modal, over this graph.
    void ManageOverlays();

    void SetFileName(const std::string& name) { fileName_ = name; }
    std::string DocumentTitle() const override { return fileName_; }
    std::string CopyHeaderFileLabel() const override { return "Current file: "; }
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override;

protected:
    std::vector<GraphStroke> Strokes() const override { return acModel.Strokes(); }
    // Sized copies keep the regular weight at every size.
    bool BoldCopyFonts(int) const override { return false; }

private:
    std::string fileName_;
};

enum AcParGraphSetupId : int {
    IDD_AC_PAR_GRAPH_SETUP = 265,
    IDC_ACPS_SEC_RANGE = 1482,
    IDC_ACPS_SEC_BOTTOM = 1483,
    IDC_ACPS_MS_RANGE = 1484,
    IDC_ACPS_MS_BOTTOM = 1485,
    IDC_ACPS_DB_RANGE = 1043,
    IDC_ACPS_DB_BOTTOM = 1487,
    IDC_ACPS_STEPPED = 1504,
    IDC_ACPS_DEFAULT = 1111,
    IDC_ACPS_UPDATE = 1204,
};

class wxCheckBox;
class wxTextCtrl;

class CAcoParGraphSetup : public wxDialog {
public:
    CAcoParGraphSetup(wxWindow* parent, CAcParamsView* view);

    // The fields within their limits into the settings and the graph; false (the field
    // named in a message, the dialog open) when one is out of range.
    bool UpdateSettings();
    // The default settings into the fields only.
    void LoadDefaults();
    wxTextCtrl* Field(int id) const;
    wxCheckBox* Stepped() const { return stepped_; }

private:
    CAcParamsView* view_;
    wxTextCtrl* fields_[6] = {};
    wxCheckBox* stepped_ = nullptr;
};

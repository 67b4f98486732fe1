// analyser/TranSpectrumDlg.h — the "Spectrum" window of a signal record: the graph that draws
// a TranSpectrumGraphModel and forwards keys, mouse and wheel to it, and the modal dialog with
// its menu buttons, spins, unit and axis controls, overlay commands and exports.
#pragma once

#include "analyser/TranSpectrumGraphModel.h"
#include "analyser/TranSpectrumModel.h"
#include "ui/FrequencyGraphWindow.h"
#include "ui/GraphHostDialog.h"

#include <string>

class CRtaDoc;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinEvent;

enum TranSpectrumId : int {
    IDD_TRAN_SPECTRUM = 283,
    IDC_TRAN_GRAPH = 1075,
    ID_TRAN_EXPORT_TEXT = 37544,
    ID_TRAN_EXPORT_CSV = 37762,
    ID_TRAN_SET_OVERLAY = 37696,
    ID_TRAN_DELETE_OVERLAY = 37697,
    ID_TRAN_LOAD_OVERLAY = 37698,
    ID_TRAN_SAVE_OVERLAY = 37699,
    ID_TRAN_SETUP = 37843,
    ID_TRAN_FIT_TOP = 194,
    IDC_TRAN_DBFS = 1011,
    IDC_TRAN_DBV_SPL = 1012,
    IDC_TRAN_PSD = 1013,
    IDC_TRAN_LEVEL_UNITS = 1203,
    IDC_TRAN_SPL_UNITS = 1324,
    IDC_TRAN_AXIS_TYPE = 1021,
    IDC_TRAN_SMOOTHING = 1023,
    IDC_TRAN_TOP_SPIN = 1104,
    IDC_TRAN_RANGE_SPIN = 1207,
    IDC_TRAN_LOW_SPIN = 1208,
    IDC_TRAN_HIGH_SPIN = 1209,
    IDC_TRAN_FIT = 1214,
    IDC_TRAN_SET = 1215,
    IDC_TRAN_BW = 1218,
    IDC_TRAN_COPY = 1148,
    IDC_TRAN_THICK_LINE = 1320,
    IDC_TRAN_THICK_GRID = 1629,
};

// Holds the models so that they exist before the window that draws them.
struct TranSpectrumModelHolder {
    TranSpectrumModelHolder() : tranModel(GetTranViewSettings()), tranGraph(&tranModel) {}
    TranSpectrumModel tranModel;
    TranSpectrumGraphModel tranGraph;
};

class CTranSpectrumView : private TranSpectrumModelHolder, public CFrequencyGraphWindow {
public:
    CTranSpectrumView(wxWindow* parent, wxWindowID id);

    TranSpectrumModel& Model() { return tranModel; }
    TranSpectrumGraphModel& Graph() { return tranGraph; }

    // Takes the record's power spectrum; the compensation follows "UseMicSpectrumComp".
    void SetData(const PirHeader& header, const float* power, const PirAnalysisSettings& analysis);
    // The pens of the current colour set with the record's thick flags.
    void UpdateColors();

    // The four step operations (spins, keys, wheel); redraw when something changed.
    void StepGraphTop(int dir);
    void StepGraphRange(int dir);
    void StepLowFrequency(int dir);
    void StepHighFrequency(int dir);
    void FitGraphTop();
    // The set-up dialog; true after OK.
    bool OnGraphSetup();

    // Exports and overlay files with the file already chosen; the failure's message shown.
    bool ExportTo(const std::string& path, bool csv);
    bool LoadOverlay(const std::string& path);
    bool SaveOverlay(const std::string& path);
    void OnExport(bool csv);
    void OnSetOverlay();
    void OnDeleteOverlay();
    void OnLoadOverlay();
    void OnSaveOverlay();

    void SetDocumentTitle(const std::string& title) { documentTitle_ = title; }
    std::string DocumentTitle() const override { return documentTitle_; }

protected:
    void DrawGraph(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override { return tranGraph.Strokes(); }

private:
    void PlaceCursor(int x);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);

    std::string documentTitle_;
    bool dragging_ = false;
    bool painting_ = false;
};

// The modal "Spectrum" window over the power spectrum the impulse-response view left in the
// generator work buffer.
class CTranSpectrumDlg : public CGraphHostDialog {
public:
    CTranSpectrumDlg(wxWindow* parent, CRtaDoc* document);

    bool OnInitDialog() override;
    CTranSpectrumView* View() const { return view_; }

    wxMenu* CreateFileMenu();
    wxMenu* CreateOverlayMenu();
    wxMenu* CreateViewMenu();

private:
    void ShowSettings();
    void OnCommand(wxCommandEvent& event);
    void OnControl(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnThickLines(wxCommandEvent& event) override;
    void OnThickGrid(wxCommandEvent& event) override;
    void OnBwBackground(wxCommandEvent& event) override;

    CRtaDoc* document_;
    CTranSpectrumView* view_ = nullptr;
    wxRadioButton* modes_[3] = {};
    wxChoice* levelUnits_ = nullptr;
    wxChoice* splUnits_ = nullptr;
    wxChoice* axisType_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* thickLine_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
};

// Opens the window for the impulse-response view's record; the power spectrum lies in the
// generator work buffer.
void RunTranSpectrumDlg(wxWindow* parent, CRtaDoc* document);

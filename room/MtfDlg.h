// room/MtfDlg.h — the "Modulation Transfer Function" window (template 157): the graph of one
// octave band's MTF against modulation frequency, with the band menu.
#pragma once

#include "room/MtfGraphModel.h"
#include "ui/FrequencyGraphWindow.h"
#include "ui/GraphHostDialog.h"

#include <string>

class CRtaDoc;

enum MtfDlgId : int {
    IDD_MTF = 157,
    IDC_MTF_GRAPH = 1311,
    ID_MTF_BAND_125 = 32761,  // .. 32767: 125 Hz .. 8 kHz
    ID_MTF_BAND_8000 = 32767,
};

// Holds the model so that it exists before the window that draws it.
struct MtfModelHolder {
    MtfGraphModel mtfModel;
};

// The graph window, registered as "MtfCtrlClass" in the family: draws the curve and moves
// the cursor with the left button and the arrow keys.
class CMtfView : private MtfModelHolder, public CFrequencyGraphWindow {
public:
    CMtfView(wxWindow* parent, wxWindowID id);

    MtfGraphModel& Mtf() { return mtfModel; }
    const MtfGraphModel& Mtf() const { return mtfModel; }
    void SetResponse(const PirHeader& header, const float* samples);
    void ComputeBand(float centre);
    void SetDocumentTitle(const std::string& title) { title_ = title; }
    std::string DocumentTitle() const override { return title_; }

protected:
    void DrawGraph(wxDC& dc) override;
    std::vector<GraphStroke> Strokes() const override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    std::string title_;
    bool dragging_ = false;
};

class CMtfDlg : public CGraphHostDialog {
public:
    CMtfDlg(wxWindow* parent, const CRtaDoc* document);
    bool OnInitDialog() override;

    CMtfView* View() const { return view_; }
    // A band command: nothing happens for a band the rate cannot carry.
    void SelectBand(float centre);
    wxMenu* CreateBandMenu();

private:
    const CRtaDoc* document_;
    CMtfView* view_ = nullptr;
};

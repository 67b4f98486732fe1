// room/RevDlg.h — "Acoustical Energy Decay" (dialog 138, menu 148): the decay graph of one
// octave band of the document's response at a time, with its noise tail and removal method,
// the band's values in a result line, the bands evaluated so far as a table, and the
// automatic ISO 3382 evaluation of the whole response.
#pragma once

#include "room/EnergyDecayView.h"
#include "room/RevEstData.h"
#include "ui/GraphHostDialog.h"

#include <string>

class CRtaDoc;
class wxChoice;
class wxComboBox;
class wxStaticText;

// Window ids stay below 32767 for the toolkit: control numbers above it lose 32768.
enum RevDlgId : int {
    IDD_REV = 138,
    IDC_REV_GRAPH = 37647 - 32768,
    IDC_REV_RESULT = 37656 - 32768,
    IDC_REV_BAND = 37652 - 32768,
    IDC_REV_TAIL = 37654 - 32768,
    IDC_REV_METHOD = 1150,
    IDC_REV_RANGE = 37655 - 32768,
    IDC_REV_T60 = 37653 - 32768,
    IDC_REV_LOG = 1147,
    IDC_REV_MIN = 37649 - 32768,
    IDC_REV_MAX = 37650 - 32768,
    IDC_REV_ZOOM_SPIN = 37648 - 32768,
    IDC_REV_SCROLL_SPIN = 37651 - 32768,
    IDC_REV_BAND_SPIN = 1564,
    ID_REV_GRAPH_OCTAVE = 37826,
    ID_REV_TABLE_OCTAVE = 37825,
    ID_REV_GRAPH_THIRD = 37829,
    ID_REV_TABLE_THIRD = 37828,
    ID_REV_SETUP = 37814,
    ID_REV_SET_MARKER = 37667,
    ID_REV_DELETE_MARKER = 37668,
};

class CRevDlg : public CGraphHostDialog {
public:
    CRevDlg(wxWindow* parent, const CRtaDoc* document);
    bool OnInitDialog() override;

    CRevView* View() const { return view_; }
    wxChoice* BandList() const { return band_; }
    wxChoice* TailList() const { return tail_; }
    wxChoice* MethodList() const { return method_; }
    wxComboBox* RangeBox() const { return range_; }
    wxStaticText* ResultLine() const { return result_; }
    const CRevEstData& LogSet() const { return logSet_; }
    CRevEstData& EvaluationSet() { return evaluationSet_; }

    // The commands, also run directly by tests.
    void OnT60();
    // A band the sampling rate refuses (centre at or above 0.707 fs/2) sets "Wide" back.
    void SelectBand(int index);
    void SelectTail(int index);
    void SelectMethod(int index);
    void StepBand(bool next);
    void OpenLog();
    // 1 or 3 bands per octave; graph or table.
    void RunAutomatic(int bandsPerOctave, bool graph);
    void ApplyRange();
    // The result line's text for the view's current band.
    std::string ResultText() const;

    wxMenu* CreateAutomaticMenu();
    wxMenu* CreateEditMenu();

private:
    void Evaluate();
    void ShowResult();
    bool BandRefused(int index) const;

    const CRtaDoc* document_;
    PirHeader header_{};
    const float* samples_ = nullptr;
    std::string title_;
    CRevEstData logSet_;
    CRevEstData evaluationSet_;
    CRevView* view_ = nullptr;
    wxStaticText* result_ = nullptr;
    wxChoice* band_ = nullptr;
    wxChoice* tail_ = nullptr;
    wxChoice* method_ = nullptr;
    wxComboBox* range_ = nullptr;
};

// analyser/CtfView.h — the dual-channel transfer-function view in the main frame: estimates
// the blocks the frame hands it, shows them on a member of the graph-window family, and
// owns the commands of its menu.
#pragma once

#include "analyser/CtfGraphModel.h"
#include "analyser/CtfModel.h"
#include "analyser/TfCommandView.h"

#include <functional>
#include <string>
#include <vector>

class wxMenuBar;

enum CtfCommandId : int {
    ID_CTF_EXPORT_TEXT = 165,
    ID_CTF_EXPORT_CSV = 37758,
    ID_CTF_VIEW_TIME_RECORD = 177,
    ID_CTF_FIT_TOP = 194,
    ID_CTF_COPY = 57634,
    ID_CTF_BW_BACKGROUND = 37545,
    ID_CTF_AXIS_LIN = 37530,  // .. 37533 octave bands
    ID_CTF_OCTAVE_1 = 37534,  // 1/1 .. 1/12 octave: 37534 .. 37539
    ID_CTF_OCTAVE_24 = 37541,
    ID_CTF_UNITS_20UPA = 37562, // .. 37564 dB re 1 Pa/V
    ID_CTF_SET_OVERLAY = 37696,
    ID_CTF_DELETE_OVERLAY = 37697,
    ID_CTF_LOAD_OVERLAY = 37698,
    ID_CTF_SAVE_OVERLAY = 37699,
    ID_CTF_SHOW_DIFFERENCE = 37849,
    ID_CTF_SET_FIXED_OVERLAY = 37925,
    ID_CTF_LOAD_TARGET = 37752,
    ID_CTF_GENERATE_TARGET = 37693,
    ID_CTF_DELETE_ALL_TARGETS = 37694,
    ID_CTF_DELETE_LAST_TARGET = 37926,
    ID_CTF_CROSS_CORRELATION = 37779,
};

class CCtfView : public CTfCommandView, public IConvertToImpulseResponse {
public:
    CCtfView();

    void OnGraphSetup() override;
    // The estimate as the document's impulse response (kind 2, time zero at sample 300);
    // the document is marked modified, so that closing it asks first.
    void ConvertToImpulseResponse() override;

    // Menu 130's own menus, appended to the frame's menu bar of the frequency-response modes.
    static void AppendMenus(wxMenuBar* bar);
    // Where an accepted delay goes: the frame's channel delay (set by the application).
    static void SetChannelDelayHook(std::function<void(float delayMs)> hook);
    static const std::function<void(float)>& ChannelDelayHook();

    CtfModel& Model() { return model_; }
    CtfGraphModel& Graph() { return graph_; }

    bool ExportTo(const std::string& path, bool csv) override;
    // Hands an accepted delay on: "Accept" of the cross-correlation.
    void AcceptDelay(float delayMs);

    // The labels of the phase and coherence strips.
    void DrawOverGraph(wxDC& dc, CLiveFrequencyCanvas& canvas) override;

protected:
    void TakeBlock(CRtaDoc& doc) override;
    bool OnOwnCommand(int id) override;
    bool OnOwnUpdate(wxUpdateUIEvent& event) override;

private:
    std::vector<float> ownSpectra_; // only when the process buffers are missing
    CtfModel model_;
    CtfGraphModel graph_;

    wxDECLARE_DYNAMIC_CLASS(CCtfView);
};

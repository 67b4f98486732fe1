// analyser/RtaView.h — the spectrum analyser's view in the main frame: averages the blocks
// the frame hands it, shows them on a member of the graph-window family, and owns the
// analyser's own menu commands, keys and dialogs.
#pragma once

#include "analyser/RtaGraphModel.h"
#include "analyser/RtaModel.h"
#include "ui/ViewHost.h"
#include "ui/GraphWindow.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CRtaDoc;
class CRtaCanvas;
class wxMenuBar;

enum RtaCommandId : int {
    ID_RTA_EXPORT_TEXT = 165,
    ID_RTA_EXPORT_CSV = 37758,
    ID_RTA_COPY = 57634,
    ID_RTA_SET_OVERLAY = 37696,
    ID_RTA_DELETE_OVERLAY = 37697,
    ID_RTA_LOAD_OVERLAY = 37698,
    ID_RTA_SAVE_OVERLAY = 37699,
    ID_RTA_SHOW_DIFFERENCE = 37849,
    ID_RTA_SET_FIXED_OVERLAY = 37920,
    ID_RTA_LOAD_TARGET = 37921,
    ID_RTA_DELETE_ALL_TARGETS = 37922,
    ID_RTA_DELETE_LAST_TARGET = 37924,
    ID_RTA_SAVE_MULTITONE = 37934,
    ID_RTA_BW_BACKGROUND = 37545,
    ID_RTA_FIT_TOP = 194,
    ID_RTA_AXIS_LIN = 37530,     // .. 37533 octave bands
    ID_RTA_OCTAVE_1 = 37534,     // 1/1 .. 1/12 octave: 37534 .. 37539
    ID_RTA_OCTAVE_24 = 37541,
    ID_RTA_MODE_DBFS = 32866,    // .. 32868 PSD
    ID_RTA_UNITS_DBV = 37557,
    ID_RTA_UNITS_DBU = 37568,
    ID_RTA_SPL_20UPA = 37559,
    ID_RTA_SPL_1PA = 37560,
    ID_RTA_WEIGHT_NONE = 32870,  // .. 32873 C
    ID_RTA_SHOW_RMS = 32877,
    ID_RTA_SHOW_THD = 32878,
    ID_RTA_SHOW_THDN = 32879,
    ID_RTA_SPECTRUM_SCALING = 32778,
    ID_RTA_VIEW_TIME_RECORD = 177,
};

class CRtaView : public wxView, public IAnalyzerView, public IFrameGraphView {
public:
    CRtaView();
    ~CRtaView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;

    void StepGraphTop(int dir) override;
    void StepGraphRange(int dir) override;
    void StepLowFrequency(int dir) override;
    void StepHighFrequency(int dir) override;
    void OnGraphSetup() override;
    void SetThickStyle(int thickLines, int thickGrid) override;

    void UpdateColors() override;
    void UseBwColors() override;
    void UseNormalColors() override;
    bool CursorAndMarker(int*, int*) const override { return false; }

    // The analyser's own menus, appended to the frame's menu bar of the analyser mode.
    static void AppendAnalyzerMenus(wxMenuBar* bar);

    // The analyser's numbers, on the graph record (the one owner of the graph's settings).
    RtaModel& Model() { return model_; }
    const RtaModel& Model() const { return model_; }
    // The graph the canvas draws: layout, axes, curves and cursor over Model().
    RtaGraphModel& Graph() { return graph_; }
    const RtaGraphModel& Graph() const { return graph_; }
    wxWindow* Canvas() const;
    CRtaDoc* Document() const;
    // Paints at once.
    void Redraw();
    // The whole graph into a DC of the given client size, with the fonts chosen for that
    // size or those given (the canvas renders it).
    void Paint(wxDC& dc, const wxRect& client, const wxFont* normal = nullptr, const wxFont* large = nullptr);
    // The image copy, made by the graph-window family: the graph at the window size or the
    // size of the request's index, with the information row ("Fs=..., FFTsize=...,
    // Window=..." and the date) and the title below it when asked for.
    wxBitmap MakeCopyBitmap(const GraphCopyRequest& request, std::time_t now);

    // Text and CSV export to a chosen path; shows "Cant create file" when it cannot be written.
    bool ExportTo(const std::string& path, bool csv);
    // The overlay commands with the file already chosen; the file's message on a refusal.
    bool LoadOverlay(const std::string& path);
    bool SaveOverlay(const std::string& path);
    // "Set as target Fixed overlay curve": the frozen smoothed or band curve (with the offset
    // AskTargetOffset gives) or the two multitone curves into the document's targets.
    void SetFixedOverlay();
    std::function<bool(float* offsetDb)> AskTargetOffset;
    // The two multitone files under the chosen name; "Can't create the file" on a failure.
    bool SaveMultitoneFiles(const std::string& path);
    // Applies the "Spectrum Scaling" values as OK ("Update" when update is set) does.
    void ApplyScale(const RtaScaleValues& values, bool update);
    // Applies the "Spectrum Graph Setup" values as OK and "Update" do.
    void ApplyGraphSetup(const RtaGraphSetupValues& values);
    void OnSpectrumScaling();
    // The cursor at a pixel of the canvas (x only).
    void PlaceCursorAtPixel(int x);

private:
    friend class CRtaCanvas;
    void Recompute();
    // Before a paint: levels recomputed when stale, the top fitted when asked for.
    void PrepareToPaint();
    // The canvas's pens and colours from the record's thick flags and the colour set.
    void Restyle(bool bw);

    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnRestartAveraging(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnOverlayCommand(wxCommandEvent& event);
    void OnTargetCommand(wxCommandEvent& event);

    std::vector<float> ownWork_;  // only when the process buffers are missing
    RtaModel model_;
    RtaGraphModel graph_;
    CRtaCanvas* canvas_ = nullptr;
    wxWeakRef<wxWindow> canvasAlive_;

    wxDECLARE_DYNAMIC_CLASS(CRtaView);
    wxDECLARE_EVENT_TABLE();
};

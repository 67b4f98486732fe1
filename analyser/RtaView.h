// analyser/RtaView.h — the spectrum analyser's view in the main frame: averages the blocks
// the frame hands it, shows them on a member of the graph-window family, and owns the
// analyser's own menu commands, keys and dialogs.
#pragma once

#include "analyser/LiveFrequencyView.h"
#include "analyser/RtaGraphModel.h"
#include "analyser/RtaModel.h"

#include <functional>
#include <string>
#include <vector>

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

class CRtaView : public CLiveFrequencyView {
public:
    CRtaView();

    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    void OnGraphSetup() override;
    void SetThickStyle(int thickLines, int thickGrid) override;

    // The analyser's own menus, appended to the frame's menu bar of the analyser mode.
    static void AppendAnalyzerMenus(wxMenuBar* bar);

    // The analyser's numbers, on the graph record (the one owner of the graph's settings).
    RtaModel& Model() { return model_; }
    const RtaModel& Model() const { return model_; }
    // The graph the canvas draws: layout, axes, curves and cursor over Model().
    RtaGraphModel& Graph() { return graph_; }
    const RtaGraphModel& Graph() const { return graph_; }
    // The copy's information row: "Fs=..., FFTsize=..., Window=..." and the date.
    LiveCopyHeader CopyHeader() const override;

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
    void PlaceCursorAtPixel(int x) override;
    // Before a paint: levels recomputed when stale, the top fitted when asked for.
    void PrepareToPaint() override;
    std::vector<GraphStroke> GraphStrokes() const override { return graph_.Strokes(); }
    std::vector<LegendEntry> GraphLegend(const GraphColors& colors) override { return graph_.Legend(colors); }
    void MoveCursor(int dir) override { model_.MoveCursor(dir); }
    void CursorKeyReleased() override { model_.KeyUp(); }
    // A right click on the top margin strip opens "Spectrum Scaling".
    void OnRightClick(int x, int y) override;

protected:
    FrequencyGraphModel& CanvasGraph() override { return graph_; }
    void AttachDocument(CRtaDoc& doc) override;
    bool StepModel(LiveStep step, int d) override;
    void RestartAveraging() override { model_.RestartAveraging(); }
    bool ThickLinesOn() const override { return model_.Settings().ThickLines != 0; }
    bool ThickGridOn() const override { return model_.Settings().ThickGrid != 0; }

private:
    void Recompute();

    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnOverlayCommand(wxCommandEvent& event);
    void OnTargetCommand(wxCommandEvent& event);

    std::vector<float> ownWork_;  // only when the process buffers are missing
    RtaModel model_;
    RtaGraphModel graph_;

    wxDECLARE_DYNAMIC_CLASS(CRtaView);
    wxDECLARE_EVENT_TABLE();
};

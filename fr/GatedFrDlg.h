// fr/GatedFrDlg.h — the host the gated-response windows share (the smoothed, the DFT and
// the distortion window): the graph at the left; a column at the right with the menu
// buttons, the level steps with "Fit" and "Set", an optional smoothing list and the
// frequency steps; a bottom row with optional plot-kind buttons, push buttons and the thick
// line and grid boxes. It handles what is the same in each window (steps, smoothing, plot
// kind, thick flags, background, time-bandwidth, saving and remeasuring the document) and
// leaves each window its menus, its computation and its axes.
#pragma once

#include "fr/GatedFrView.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CRtaDoc;
class GraphDialogLayout;
class IResponseHost;
class PlotKindGraphModel;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxRadioButton;
class wxSpinEvent;

// Control and command ids the windows share: each window has them under the same numbers.
enum GatedFrId : int {
    IDC_GATED_TOP_LABEL = 1211,
    IDC_GATED_TOP_SPIN = 1104,
    IDC_GATED_RANGE_LABEL = 1210,
    IDC_GATED_RANGE_SPIN = 1207,
    IDC_GATED_FIT = 1214,
    IDC_GATED_SET = 1215,
    IDC_GATED_SMOOTHING_LABEL = 1219,
    IDC_GATED_SMOOTHING = 1023,
    IDC_GATED_HIGH_LABEL = 1213,
    IDC_GATED_HIGH_SPIN = 1209,
    IDC_GATED_LOW_LABEL = 1212,
    IDC_GATED_LOW_SPIN = 1208,
    IDC_GATED_MAG = 1244,
    IDC_GATED_MAG_PHASE = 1245,
    IDC_GATED_PHASE = 1246,
    IDC_GATED_GROUP_DELAY = 1247,
    IDC_GATED_RECORD = 1287,
    IDC_GATED_COPY = 1148,
    IDC_GATED_BW = 1218,
    IDC_GATED_THICK_LINE = 1320,
    IDC_GATED_THICK_GRID = 1629,

    ID_GATED_EXPORT_TEXT = 37544,
    ID_GATED_REPEAT = 37718,
    ID_GATED_SAVE_PIR = 37719,
    ID_GATED_COLORS = 37690,
    ID_GATED_SCALE_LEVEL = 198,
    ID_GATED_PHASE_DELAY = 37808,
    ID_GATED_MAGNITUDE = 37549,
    ID_GATED_MAGN_PHASE = 37551,
    ID_GATED_PHASE_VIEW = 37552,
    ID_GATED_GROUP_DELAY_VIEW = 37553,
    ID_GATED_UNIT_20UPA = 37562,
    ID_GATED_UNIT_283V = 37563,
    ID_GATED_UNIT_1PA = 37564,
    ID_GATED_SETUP = 37555,
    ID_GATED_TIME_BANDWIDTH = 37710,
};

class CGatedFrDlg : public CGraphHostDialog {
public:
    // Attaches the graph (a window that cannot is told so and stays open without it), lets
    // the window take its document, then shows the title, the smoothing and the states.
    bool OnInitDialog() override;
    // The window's commands, from its menus, buttons and the graph's right click.
    virtual void RunCommand(int id) = 0;
    // Check boxes and pens from the stored states.
    virtual void UpdateStateChecks();
    // The repeated measurement: the measurement sheet, a new record into the document, then
    // the gating again (a page without a new record regates the document as it is).
    void RepeatMeasurement();
    // The window's menus as its menu buttons show them: each button's label with a new menu
    // of its items, checks and enables as the window's state gives them (the caller owns it).
    std::vector<std::pair<wxString, std::unique_ptr<wxMenu>>> MakeMenus();

protected:
    // Over `document`, measured by `host` when the window repeats measurements; the title
    // names the document after `captionPrefix`.
    CGatedFrDlg(wxWindow* parent, int dialogId, const wxString& title, const wxString& captionPrefix,
                CRtaDoc* document, IResponseHost* host);
    ~CGatedFrDlg() override;

    // Building, in the order a window lays itself out. The graph takes the place of a
    // placeholder with the graph's control id.
    template <typename View>
    View* PlaceGraph(int placeholderId) {
        AddGraphPlaceholder(placeholderId);
        auto* view = new View(this, wxID_ANY, GetFrViewSettings());
        TakeView(view);
        return view;
    }
    struct MenuButton {
        const char* label;
        std::function<wxMenu*()> make;
    };
    // From `firstId` on, `perRow` to a row at the column's top.
    void AddMenuButtons(int firstId, const std::vector<MenuButton>& menus, int perRow);
    void AddLabel(int id, const char* text);
    void AddSpin(int id, bool horizontal);
    // "Top" and "Range" with their spins, then "Fit" and "Set".
    void AddLevelSteps(int topLabelId, int rangeLabelId);
    // "Smoothing" and its list.
    void AddSmoothingList();
    // A check box of the window's own in the column.
    void AddColumnCheck(wxCheckBox* check);
    // "High Fr" and "Low Fr" with their spins; `atBottom` keeps them at the column's foot.
    void AddFrequencySteps(int highLabelId, int lowLabelId, bool atBottom);
    // "Mag", "M+P", "Ph" and "Gd".
    void AddPlotKindRadios();
    struct BottomButton {
        int id;
        const char* text;
    };
    // "Record", "Copy" and "B/W" do their work here; a window binds its other buttons.
    void AddBottomButtons(const std::vector<BottomButton>& buttons);
    void AddThickChecks();
    void BindCommands(const std::vector<int>& ids);
    void BindSmoothingCommands();

    // The menus' shared items.
    static void AppendExportItems(wxMenu* menu, int csvCommand);
    static void AppendDocumentItems(wxMenu* menu, const char* repeatText);
    static void AppendPlotKindItems(wxMenu* menu);
    static void AppendUnitItems(wxMenu* menu);
    static void AppendStyleItems(wxMenu* menu, const char* colorsText);

    // What differs.
    // The graph's plot-kind model; none for a graph without plot kinds.
    virtual PlotKindGraphModel* KindModel() { return nullptr; }
    // What the window takes from its document as it opens, after the graph is attached.
    virtual void TakeDocument() = 0;
    virtual void SetSmoothing(int /*b*/) {}
    virtual int ShownSmoothing() const { return 0; }
    // The checks of the window's own commands.
    virtual void UpdateOwnCommand(wxUpdateUIEvent& /*event*/) {}
    // A path a test gives in place of the file dialog, when it gives one.
    virtual std::optional<std::string> AnsweredPath(const wxString& /*message*/, const wxString& /*name*/,
                                                    const wxString& /*filter*/, bool /*save*/) {
        return std::nullopt;
    }
    // Whether a repeated measurement regates with the dual gate.
    virtual bool RegatesDual() const { return false; }
    virtual void ShowPlotKind(int kind);

    // The shared commands: plot kinds, pressure units, time-bandwidth and "Fit" (with a
    // plot-kind graph), repeat, saving the document and the smoothings. False for another
    // command.
    bool RunSharedCommand(int id);
    void SetPlotKind(int kind);
    // The window's setup dialog over `graph`; its "Update" and its closing re-read the states.
    template <typename SetupDialog, typename Graph>
    void ShowSetup(Graph* graph) {
        SetupDialog dialog(this, graph, [this] {
            UpdateStateChecks();
            Redraw();
        });
        dialog.ShowModal();
        UpdateStateChecks();
    }
    std::string ChooseFile(const wxString& message, const wxString& name, const wxString& filter, bool save);
    // "Colors and grid style": the colour set the graph shows is taken again after OK.
    void ChooseColors();
    void SavePir();
    // The document's name into the graph and the title.
    void NameDocument();
    void SetCaption();
    void Redraw();
    void OnBwBackground(wxCommandEvent& event) override;

    CRtaDoc* document_;
    IResponseHost* host_;
    CGatedFrView* gatedView_ = nullptr;
    wxChoice* smoothing_ = nullptr;
    wxCheckBox* thickLine_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxRadioButton* kinds_[4] = {};
    // The graph at the left, the column of steps at its right, the row of buttons below;
    // the builders fill it, and the window takes it as it opens.
    std::unique_ptr<GraphDialogLayout> layout_;

private:
    void AddGraphPlaceholder(int id);
    void TakeView(CGatedFrView* view);
    bool Regate(bool dual);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSmoothingChoice(wxCommandEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnThickLines(wxCommandEvent& event) override;
    void OnThickGrid(wxCommandEvent& event) override;

    wxString captionPrefix_;
    int graphId_ = 0;
    std::vector<MenuButton> menuButtons_;
};

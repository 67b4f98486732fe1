// impedance/DunxMainFrame.cpp — the frame's menus, panes and placement.
#include "impedance/DunxMainFrame.h"

#include "impedance/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxView.h"
#include "ui/GraphPrinting.h"
#include "platform/SettingsStore.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dunx {

namespace {

constexpr const char* kSettings = "Settings";
constexpr int kAboutCommand = 57664;

// The floor of 96 means the pane widths derived from this are never scaled below their 96 dpi
// values.
int ScreenDpi() { return std::max(96, wxGetDisplayPPI().x); }

ColorRef ToColorRef(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

// The 900 x 640 given to the base class stands only until RestorePlacement finds a usable stored
// rectangle. `profile` is kept as a plain pointer and used again when the frame closes, so it must
// outlive the frame; null turns off both restoring and saving.
CMainFrame::CMainFrame(wxDocManager* manager, SettingsStore* profile)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Dunx", wxDefaultPosition, wxSize(900, 640)), profile_(profile) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    CreateMenus();
    CreateStatusPanes();
    RestorePlacement();
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
}

void CMainFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    file->AppendSeparator();
    file->Append(kCmdPrint, "&Print...");
    file->Append(kCmdPrintPreview, "Print Pre&view");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    // The history must know the menu before it can add its files, so these two calls keep this
    // order. Coming after Exit, they put the recent files at the end of the File menu.
    GetDocumentManager()->FileHistoryUseMenu(file);
    GetDocumentManager()->FileHistoryAddFilesToMenu(file);

    auto* edit = new wxMenu;
    edit->Append(ID_EDIT_COPY, "&Copy\tCtrl+C");
    edit->AppendSeparator();
    edit->Append(ID_OVERLAY_SET, "&Set as overlay curve\tCtrl+A");
    edit->Append(ID_OVERLAY_LOAD, "&Load overlay curve");
    edit->Append(ID_OVERLAY_DELETE, "&Delete overlay curve");
    edit->AppendSeparator();
    edit->Append(ID_TARGET_SET, "Set &as target curve");
    edit->Append(ID_TARGET_LOAD, "Load &target curve");
    edit->Append(ID_TARGETS_DELETE, "Delete ta&rget curves");
    edit->Append(ID_TARGET_FROM_TSP, "&Make target curve from TSP\tF3");
    edit->AppendSeparator();
    edit->Append(ID_EDIT_ADD_OVERLAY, "&Add overlay");
    edit->Append(ID_EDIT_SUBTRACT_OVERLAY, "&Subtract overlay");

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_MAGNITUDE, "&Magnitude");
    view->AppendCheckItem(ID_VIEW_MAGNITUDE_PHASE, "Magnitude+&Phase");
    view->AppendSeparator();
    view->Append(ID_FIT_GRAPH_RANGE, "&Fit graph range");
    view->Append(ID_GRAPH_SETUP, "&Graph ");
    view->AppendSeparator();
    view->Append(ID_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    view->AppendCheckItem(ID_THICK_PEN, "&Thick pen");
    view->AppendCheckItem(ID_THICK_GRID, "Thick &Grid");
    view->AppendSeparator();
    view->Append(ID_CSV_FORMAT, "CSV &format");

    auto* help = new wxMenu;
    help->Append(kAboutCommand, "&About ...");

    // Each menu passes to the bar on Append, and the bar to the frame on SetMenuBar, so nothing
    // here is deleted by hand.
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void CMainFrame::CreateStatusPanes() {
    const int dpi = ScreenDpi();
    wxStatusBar* status = CreateStatusBar(4);
    // The -1 pane takes the width left over, and the other three scale with the density: at 144
    // dpi they are 75, 75 and 60 pixels.
    const int widths[] = {-1, dpi * 50 / 96, dpi * 50 / 96, dpi * 40 / 96};
    status->SetStatusWidths(4, widths);
    const int styles[] = {wxSB_FLAT, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    status->SetStatusStyles(4, styles);
    // Until the first call of ShowPeakLevels the panes show the text it writes for silence.
    SetStatusText(" L:-100.0", 1);
    SetStatusText(" R:-100.0", 2);
    SetStatusText(" dBFS", 3);
}

void CMainFrame::ShowPeakLevels(float left, float right) {
    auto db = [](float peak) { return peak < 1e-5f ? -100.0 : 20.0 * std::log10(peak); };
    SetStatusText(wxString::Format(" L:%.1f", db(left)), 1);
    SetStatusText(wxString::Format(" R:%.1f", db(right)), 2);
}

// The rectangle is stored as four int32 words (left, top, right, bottom). Only the size is
// applied where the window system places windows itself.
void CMainFrame::RestorePlacement() {
    if (!profile_)
        return;
    SettingsStore::Binary rect;
    // The size check must precede the copy of 16 bytes below; a missing value or one of another
    // length leaves the default placement.
    if (profile_->GetProfileBinary(kSettings, "MainFrmPos", rect) && rect.size() == 16) {
        std::int32_t r[4];
        std::memcpy(r, rect.data(), 16);
        const int width = r[2] - r[0], height = r[3] - r[1];
        const wxRect screen = wxDisplay(0u).GetClientArea();
        // A rectangle under 200 x 150, or more than twice the client area of display 0 in either
        // direction, is ignored altogether. This also rejects reversed edges, whose width or
        // height comes out negative.
        if (width >= 200 && height >= 150 && width <= screen.width * 2 && height <= screen.height * 2) {
            SetSize(wxSize(width, height));
            // The position is used only if a point 20 pixels inside the top left corner lies on
            // some display. With a stored corner on a monitor since unplugged, the size is kept
            // but the window is not moved out of reach.
            if (wxDisplay::GetFromPoint(wxPoint(r[0] + 20, r[1] + 20)) != wxNOT_FOUND)
                Move(r[0], r[1]);
        }
    }
    // Maximising comes after the size and position are set, so that the restored rectangle is the
    // one the window returns to.
    if (profile_->GetProfileInt(kSettings, "MainFrmMax", 0))
        Maximize(true);
}

void CMainFrame::SavePlacement() {
    if (!profile_)
        return;
    const bool maximised = IsMaximized();
    // A maximised window keeps the rectangle it had before, to come back to.
    if (!maximised) {
        const wxRect rect = GetRect();
        // GetRight and GetBottom name the last pixel inside the window, hence the + 1. With x =
        // 100 and a width of 900, GetRight is 999 and 1000 is stored, so RestorePlacement gets
        // 1000 - 100 = 900 back.
        const std::int32_t r[4] = {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
        profile_->WriteProfileBinary(kSettings, "MainFrmPos", r, sizeof r);
    }
    profile_->WriteProfileInt(kSettings, "MainFrmMax", maximised ? 1 : 0);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // The placement is written before the framework decides on closing, so it is saved even when
    // the user then cancels.
    SavePlacement();
    event.Skip();  // the framework asks about unsaved changes and closes
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
    // The colours that follow the desktop take its new button face and text.
    const ColorRef face = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const ColorRef text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Both the current and the default set are changed; otherwise one of them would still hold the
    // old desktop's colours.
    for (GraphColors* set : {GetGraphColors(), GetDefaultGraphColors()}) {
        set->extra1 = face;
        set->extra2 = set->extra3 = text;
        // Black text gets a dark red fourth colour; any other text colour is used as it is, so
        // white text gives white.
        set->extra4 = text == Rgb(0, 0, 0) ? Rgb(192, 0, 0) : text;
    }
    // The cast gives null when there is no current view or it is of another type, and the step is
    // then skipped. It follows the loop so that the view works from the updated sets.
    if (auto* view = dynamic_cast<CDunxView*>(GetDocumentManager()->GetCurrentView()))
        GetIsBwBkgColor() ? view->UseBwColors() : view->UseNormalColors();
    Refresh();
    // Skipping lets the default handling continue, which passes the change on to the child
    // windows.
    event.Skip();
}

}  // namespace dunx

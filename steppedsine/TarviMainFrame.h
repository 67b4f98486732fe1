// steppedsine/TarviMainFrame.h — Tarvi's main frame: menus, tool bar, status bar with the
// input level panes, and the window placement kept in the settings.
#pragma once

#include <wx/docview.h>

class SettingsStore;
class wxSpinEvent;
class wxToolBar;

namespace tarvi {

class CMainFrame : public wxDocParentFrame {
public:
    // The placement is restored from and saved to `profile` ("MainFrmPos", "MainFrmMax").
    CMainFrame(wxDocManager* manager, SettingsStore* profile);

private:
    void CreateMenus();
    void CreateToolBarButtons();
    void AddGraphToolBarButtons(wxToolBar* tools, const wxSize& image);
    void CreateStatusPanes();
    void RestorePlacement();
    void SavePlacement();
    void OnFrCompensation(wxCommandEvent& event);
    void OnUpdateFrCompensation(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    // The graph bar takes the right edge and the view's canvas what is left.
    void LayoutClientArea(wxSizeEvent& event);
    void OnGraphBarSpin(wxSpinEvent& event);

    SettingsStore* profile_;
    wxWindow* graphBar_ = nullptr;
};

}  // namespace tarvi

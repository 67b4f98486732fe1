// impedance/DunxMainFrame.h — Dunx's main frame: menus, status bar with the input peak panes,
// and the window placement kept in the settings.
#pragma once

#include <wx/docview.h>

class SettingsStore;

namespace dunx {

class CMainFrame : public wxDocParentFrame {
public:
    // The placement is restored from and saved to `profile` ("MainFrmPos", "MainFrmMax").
    CMainFrame(wxDocManager* manager, SettingsStore* profile);

    // Linear peaks (1.0 = digital full scale) into the "L" and "R" panes.
    void ShowPeakLevels(float left, float right);

private:
    void CreateMenus();
    void CreateStatusPanes();
    void RestorePlacement();
    void SavePlacement();
    void OnClose(wxCloseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    SettingsStore* profile_;
};

}  // namespace dunx

// tests/support/ModalDialogs.h — reaching a modal dialog from inside its own event loop: the
// dialog of a class that is up, a check run inside the next one a command opens, and a
// screenshot of a dialog with its graphs drawn as they paint themselves.
#pragma once

#include "ui/GraphWindow.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <string>

// The modal dialog of a class, if one is up.
template <typename Dialog>
Dialog* Modal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Runs `act` inside the modal dialog of the class that `open` shows, then closes it unless
// `act` did. True when such a dialog came up.
template <typename Dialog>
bool InNextModal(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
        if (Dialog* d = Modal<Dialog>()) {
            ran = true;
            act(*d);
            if (d->IsModal())
                d->EndModal(wxID_CANCEL);
        }
    });
    open();
    return ran;
}

// The window's controls as the screen shows them and its graphs as they draw themselves,
// saved under artifacts/ of the build.
inline bool SaveScreenshot(wxWindow* window, const std::string& name, const std::string& binaryDir) {
    wxTheApp->ProcessPendingEvents();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        for (wxWindow* child : window->GetChildren())
            if (auto* graph = dynamic_cast<CGraphWindow*>(child)) {
                const wxRect area = graph->GetScreenRect();
                memory.DrawBitmap(graph->RenderBitmap(area.GetSize()), area.x - rect.x, area.y - rect.y);
            }
    }
    std::filesystem::create_directories(binaryDir + "/artifacts");
    return bitmap.SaveFile(wxString::FromUTF8(binaryDir + "/artifacts/" + name), wxBITMAP_TYPE_PNG);
}

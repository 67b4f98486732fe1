// ui/FileDialogFit.cpp — keeps the toolkit's file chooser on the screen it opens on.
//
// The chooser sizes itself from its font (about 1100×820 pixels at the usual one) and never
// from the screen: on 1024×768 its buttons lay beyond the screen's edge. wx hands the native
// dialog no size of its own (its size calls do nothing on this toolkit), so the chooser is
// fitted through the toolkit itself, as it maps. The toolkit's headers are not part of the
// build: its few entry points are looked up in the toolkit library the program runs on.
#include "ui/FileDialogFit.h"

#include "ui/DialogLayout.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <dlfcn.h>

namespace {

struct ToolkitCalls {
    using Callback = void (*)();
    unsigned long (*connect)(void* instance, const char* signal, Callback handler, void* data, void* destroy,
                             int flags);
    void* (*getData)(void* object, const char* key);
    void (*setData)(void* object, const char* key, void* data);
    void (*getSize)(void* window, int* width, int* height);
    void (*getPosition)(void* window, int* x, int* y);
    void (*resize)(void* window, int width, int height);
    void (*move)(void* window, int x, int y);

    bool Complete() const { return connect && getData && setData && getSize && getPosition && resize && move; }
};

template <typename Function>
void Find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

const ToolkitCalls& Toolkit() {
    static const ToolkitCalls calls = [] {
        ToolkitCalls found{};
        Find(found.connect, "g_signal_connect_data");
        Find(found.getData, "g_object_get_data");
        Find(found.setData, "g_object_set_data");
        Find(found.getSize, "gtk_window_get_size");
        Find(found.getPosition, "gtk_window_get_position");
        Find(found.resize, "gtk_window_resize");
        Find(found.move, "gtk_window_move");
        return found;
    }();
    return calls;
}

constexpr const char* kFittedKey = "kelvo-fits-its-screen";
constexpr int kConnectAfter = 1;  // the toolkit's own map (which sizes the chooser) runs first

// The work area of the screen under the window's centre, else of the program's main window.
IntRect AreaOfScreenUnder(const IntRect& window) {
    int index = wxDisplay::GetFromPoint(wxPoint((window.left + window.right) / 2, (window.top + window.bottom) / 2));
    if (index == wxNOT_FOUND && wxTheApp && wxTheApp->GetTopWindow())
        index = wxDisplay::GetFromWindow(wxTheApp->GetTopWindow());
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

void FitMappedChooser(void* widget, void*) {
    const ToolkitCalls& toolkit = Toolkit();
    int x = 0, y = 0, width = 0, height = 0;
    toolkit.getPosition(widget, &x, &y);
    toolkit.getSize(widget, &width, &height);
    const IntRect window{x, y, x + width, y + height};
    const IntRect fitted = FitWithin(window, AreaOfScreenUnder(window));
    if (fitted.Width() != width || fitted.Height() != height)
        toolkit.resize(widget, fitted.Width(), fitted.Height());
    if (fitted.left != x || fitted.top != y)
        toolkit.move(widget, fitted.left, fitted.top);
}

// Every file dialog of the programs is modal: the hook sees each before it shows.
class FileDialogFitHook : public wxModalDialogHook {
    int Enter(wxDialog* dialog) override {
        auto* chooser = wxDynamicCast(dialog, wxFileDialog);
        const ToolkitCalls& toolkit = Toolkit();
        if (!chooser || !toolkit.Complete())
            return wxID_NONE;
        void* widget = chooser->GetHandle();
        // A dialog enters once as a file dialog and once as a dialog, and may be shown again.
        if (widget && !toolkit.getData(widget, kFittedKey)) {
            toolkit.setData(widget, kFittedKey, widget);
            toolkit.connect(widget, "map", reinterpret_cast<ToolkitCalls::Callback>(&FitMappedChooser), nullptr,
                            nullptr, kConnectAfter);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

void InstallFileDialogFit() {
    static FileDialogFitHook hook;
    static bool registered = false;
    if (!registered) {
        hook.Register();
        registered = true;
    }
}

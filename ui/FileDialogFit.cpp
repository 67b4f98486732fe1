// ui/FileDialogFit.cpp — keeps the toolkit's file chooser on the screen it opens on.
//
// The chooser sizes itself from its font (about 1100×820 pixels at the usual one) and never
// from the screen: on 1024×768 its buttons lay beyond the screen's edge. wx hands the native
// dialog no size of its own (its size calls do nothing on this toolkit), so the chooser is
// fitted through the toolkit itself, as it maps. That alone does not hold: the path bar asks for
// room for the whole name of each folder it shows, and a long one (the folder of the last file
// opened, where the chooser opens, or one the user goes to) widens the chooser beyond the screen
// after the fit, whatever size it was given. So the bar's labels shorten a long name in its
// middle instead, from the first the bar shows to the last.
// The toolkit's headers are not part of the build: its few entry points are looked up in the
// toolkit library the program runs on. Only the GTK port has that toolkit underneath.
#include "ui/FileDialogFit.h"

#ifdef __WXGTK__

#include "ui/DialogLayout.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <dlfcn.h>

#include <cstring>

namespace {

// GLib's list node, as the toolkit hands a container's children.
struct ChildList {
    void* data;
    ChildList* next;
    ChildList* prev;
};
constexpr int kEllipsizeMiddle = 2;  // PANGO_ELLIPSIZE_MIDDLE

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
    ChildList* (*children)(void* container);
    void (*freeList)(ChildList* list);
    int (*isA)(void* instance, unsigned long type);
    unsigned long (*containerType)();
    unsigned long (*labelType)();
    const char* (*typeName)(void* instance);
    void (*setEllipsize)(void* label, int mode);

    bool Complete() const {
        return connect && getData && setData && getSize && getPosition && resize && move && children &&
               freeList && isA && containerType && labelType && typeName && setEllipsize;
    }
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
        Find(found.children, "gtk_container_get_children");
        Find(found.freeList, "g_list_free");
        Find(found.isA, "g_type_check_instance_is_a");
        Find(found.containerType, "gtk_container_get_type");
        Find(found.labelType, "gtk_label_get_type");
        Find(found.typeName, "g_type_name_from_instance");
        Find(found.setEllipsize, "gtk_label_set_ellipsize");
        return found;
    }();
    return calls;
}

constexpr const char* kFittedKey = "kelvo-fits-its-screen";
constexpr int kConnectAfter = 1;  // the toolkit's own handler (which sizes the chooser) runs first

// The work area of the screen under the window's centre, else of the program's main window.
IntRect AreaOfScreenUnder(const IntRect& window) {
    int index = wxDisplay::GetFromPoint(wxPoint((window.left + window.right) / 2, (window.top + window.bottom) / 2));
    if (index == wxNOT_FOUND && wxTheApp && wxTheApp->GetTopWindow())
        index = wxDisplay::GetFromWindow(wxTheApp->GetTopWindow());
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// Every label inside `widget` gives up the middle of a long text rather than ask for its width.
void ShortenLabels(void* widget) {
    const ToolkitCalls& toolkit = Toolkit();
    if (toolkit.isA(widget, toolkit.labelType()))
        toolkit.setEllipsize(widget, kEllipsizeMiddle);
    if (!toolkit.isA(widget, toolkit.containerType()))
        return;
    ChildList* children = toolkit.children(widget);
    for (ChildList* child = children; child; child = child->next)
        ShortenLabels(child->data);
    toolkit.freeList(children);
}

// A folder button the path bar takes on, as the chooser opens or goes to another folder.
void ShortenAddedFolderButton(void*, void* button, void*) { ShortenLabels(button); }

// The path bar's folder buttons show a long name shortened in its middle, so that the bar,
// and with it the chooser, asks for no more than a screen's width: those it holds now and
// those it takes on later, before they are measured.
void ShortenPathBarLabels(void* widget) {
    const ToolkitCalls& toolkit = Toolkit();
    if (!toolkit.isA(widget, toolkit.containerType()))
        return;
    if (std::strcmp(toolkit.typeName(widget), "GtkPathBar") == 0) {
        ShortenLabels(widget);
        toolkit.connect(widget, "add", reinterpret_cast<ToolkitCalls::Callback>(&ShortenAddedFolderButton), nullptr,
                        nullptr, kConnectAfter);
        return;
    }
    ChildList* children = toolkit.children(widget);
    for (ChildList* child = children; child; child = child->next)
        ShortenPathBarLabels(child->data);
    toolkit.freeList(children);
}

// Holds the chooser to the work area of its screen.
void FitChooser(void* widget) {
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

void FitMappedChooser(void* widget, void*) { FitChooser(widget); }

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
            ShortenPathBarLabels(widget);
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

#else

// Other ports' native choosers keep to their screen themselves.
void InstallFileDialogFit() {}

#endif

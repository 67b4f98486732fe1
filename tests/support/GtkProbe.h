// tests/support/GtkProbe.h — what the toolkit underneath says and measures: its criticals and
// warnings, caught while a test runs, and a control's own minimum size beside the size it got.
// The toolkit's library is already in the process (wx runs on it); its entry points are looked
// up there, so the tests need none of its headers.
#pragma once

#include <wx/window.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace gtkprobe {

using PreferredSize = void (*)(void* widget, int* minimum, int* natural);
using AllocatedSize = int (*)(void* widget);
// GLib's list node, as the toolkit hands its children.
struct List {
    void* data;
    List* next;
    List* prev;
};

template <typename Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace gtkprobe

// Catches the toolkit's criticals and warnings (such as a control given less than its
// minimum size) while it lives. The toolkit logs them through GLib's structured log, whose one
// writer the window library may hold already; so they are read where that writer puts them:
// standard error, which is led into a file meanwhile. Everything else read there is passed on.
class GtkDiagnostics {
public:
    GtkDiagnostics() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_ && saved_ >= 0)
            dup2(fileno(file_), STDERR_FILENO);
    }
    ~GtkDiagnostics() {
        Take();
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        if (file_)
            std::fclose(file_);
    }
    GtkDiagnostics(const GtkDiagnostics&) = delete;
    GtkDiagnostics& operator=(const GtkDiagnostics&) = delete;

    bool Installed() const { return file_ && saved_ >= 0; }
    // The toolkit's criticals and warnings since the last call, one line each; the other lines
    // written meanwhile go on to the real standard error.
    std::vector<std::string> Take() {
        std::vector<std::string> messages;
        if (!Installed())
            return messages;
        std::fflush(stderr);
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = pread(fileno(file_), buffer, sizeof buffer, offset_)) > 0) {
            text.append(buffer, size_t(got));
            offset_ += got;
        }
        std::string passed;
        size_t begin = 0;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            if (IsToolkitComplaint(line))
                messages.push_back(line);
            else if (!line.empty())
                passed += line + "\n";
            begin = end + 1;
        }
        if (!passed.empty() && write(saved_, passed.data(), passed.size()) < 0)
            messages.push_back("standard error could not be passed on");
        return messages;
    }

    // "(program:pid): Gtk-CRITICAL **: time: text", in the toolkit's and GLib's domains.
    static bool IsToolkitComplaint(const std::string& line) {
        for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject"})
            for (const char* level : {"-CRITICAL **", "-WARNING **"})
                if (line.find(std::string(domain) + level) != std::string::npos)
                    return true;
        return false;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    off_t offset_ = 0;
};

// The control's minimum and natural size as the toolkit computes them (the natural one shows
// all of its text), and the size it was given; all zero when the toolkit cannot tell.
struct ToolkitSizes {
    wxSize minimum;
    wxSize natural;
    wxSize allocated;
};

inline ToolkitSizes MeasureWidget(void* widget) {
    static const auto width = gtkprobe::Lookup<gtkprobe::PreferredSize>("gtk_widget_get_preferred_width");
    static const auto height = gtkprobe::Lookup<gtkprobe::PreferredSize>("gtk_widget_get_preferred_height");
    static const auto allocatedWidth = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_width");
    static const auto allocatedHeight = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_height");
    ToolkitSizes sizes;
    if (!widget || !width || !height || !allocatedWidth || !allocatedHeight)
        return sizes;
    width(widget, &sizes.minimum.x, &sizes.natural.x);
    height(widget, &sizes.minimum.y, &sizes.natural.y);
    sizes.allocated = wxSize(allocatedWidth(widget), allocatedHeight(widget));
    return sizes;
}

// The sizes of `window` beside the room it needs to show its text whole. A drop-down list is
// given the width the program asks for (the window library asks by its own estimate of its
// items' texts), and the toolkit then cuts its text beside the arrow: its need is measured as
// the toolkit's own, without that request. Every other control asks the toolkit as it is.
inline ToolkitSizes MeasureTextInToolkit(wxWindow* window, bool dropDown) {
    using Request = void (*)(void*, int*, int*);
    using SetRequest = void (*)(void*, int, int);
    static const auto getRequest = gtkprobe::Lookup<Request>("gtk_widget_get_size_request");
    static const auto setRequest = gtkprobe::Lookup<SetRequest>("gtk_widget_set_size_request");
    void* widget = window->GetHandle();
    ToolkitSizes sizes = MeasureWidget(widget);
    if (!dropDown || !widget || !getRequest || !setRequest)
        return sizes;
    int width = -1, height = -1;
    getRequest(widget, &width, &height);
    setRequest(widget, -1, -1);
    sizes.natural = MeasureWidget(widget).natural;
    setRequest(widget, width, height);
    return sizes;
}

inline ToolkitSizes MeasureInToolkit(wxWindow* window) { return MeasureWidget(window->GetHandle()); }

// The list a drop-down control opens, as the toolkit shows it: whether it is up, and how many
// of its items lie wholly inside the window that shows it (a list cut short scrolls the others
// behind arrows).
struct PopupRows {
    bool shown = false;
    int items = 0;
    int whole = 0;
};

inline PopupRows MeasurePopup(wxWindow* dropDown) {
    using Widget = void* (*)(void*);
    using Flag = int (*)(void*);
    using Children = gtkprobe::List* (*)(void*);
    using Translate = int (*)(void*, void*, int, int, int*, int*);
    static const auto popupAccessible = gtkprobe::Lookup<Widget>("gtk_combo_box_get_popup_accessible");
    static const auto accessibleWidget = gtkprobe::Lookup<Widget>("gtk_accessible_get_widget");
    static const auto mapped = gtkprobe::Lookup<Flag>("gtk_widget_get_mapped");
    static const auto visible = gtkprobe::Lookup<Flag>("gtk_widget_get_visible");
    static const auto toplevel = gtkprobe::Lookup<Widget>("gtk_widget_get_toplevel");
    static const auto children = gtkprobe::Lookup<Children>("gtk_container_get_children");
    static const auto translate = gtkprobe::Lookup<Translate>("gtk_widget_translate_coordinates");
    static const auto listFree = gtkprobe::Lookup<void (*)(gtkprobe::List*)>("g_list_free");
    static const auto allocatedHeight = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_height");
    PopupRows rows;
    void* widget = dropDown->GetHandle();
    if (!widget || !popupAccessible || !accessibleWidget || !mapped || !visible || !toplevel || !children ||
        !translate || !listFree || !allocatedHeight)
        return rows;
    void* accessible = popupAccessible(widget);
    void* popup = accessible ? accessibleWidget(accessible) : nullptr;
    if (!popup || !mapped(popup))
        return rows;
    rows.shown = true;
    void* window = toplevel(popup);
    const int height = allocatedHeight(window);
    gtkprobe::List* items = children(popup);
    for (gtkprobe::List* item = items; item; item = item->next) {
        if (!visible(item->data))
            continue;
        ++rows.items;
        int x = 0, y = 0;
        if (translate(item->data, window, 0, 0, &x, &y) && y >= 0 && y + allocatedHeight(item->data) <= height)
            ++rows.whole;
    }
    listFree(items);
    return rows;
}

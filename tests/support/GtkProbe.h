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

// The control's minimum size as the toolkit computes it, and the size it was given; both
// zero when the toolkit cannot tell.
struct ToolkitSizes {
    wxSize minimum;
    wxSize allocated;
};

inline ToolkitSizes MeasureInToolkit(wxWindow* window) {
    static const auto width = gtkprobe::Lookup<gtkprobe::PreferredSize>("gtk_widget_get_preferred_width");
    static const auto height = gtkprobe::Lookup<gtkprobe::PreferredSize>("gtk_widget_get_preferred_height");
    static const auto allocatedWidth = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_width");
    static const auto allocatedHeight = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_height");
    ToolkitSizes sizes;
    void* widget = window->GetHandle();
    if (!widget || !width || !height || !allocatedWidth || !allocatedHeight)
        return sizes;
    int natural = 0;
    width(widget, &sizes.minimum.x, &natural);
    height(widget, &sizes.minimum.y, &natural);
    sizes.allocated = wxSize(allocatedWidth(widget), allocatedHeight(widget));
    return sizes;
}

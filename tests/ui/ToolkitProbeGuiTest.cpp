// The window walks' probes of the toolkit catch what they are there for: a spin control
// squeezed below its minimum makes the toolkit complain (and the complaint is caught, not
// printed), and its allocation is reported below its minimum; at its own size neither.
#include "support/GtkProbe.h"
#include "support/GuiWait.h"
#include "support/WindowWalk.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <string>

namespace {

// Looks for a part of a line, because toolkit messages also carry a process name and a time.
bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(ToolkitProbeGui, ASqueezedSpinControlIsCaughtAndOneAtItsSizeIsNot) {
    for (const bool squeezed : {true, false}) {
        // Created before the frame, so that complaints from its first layout are caught, and anew
        // in each pass, so that the squeezed one cannot colour the other.
        GtkDiagnostics diagnostics;
        ASSERT_TRUE(diagnostics.Installed());
        auto* frame = new wxFrame(nullptr, wxID_ANY, "probe");
        auto* panel = new wxPanel(frame);
        auto* spin = new wxSpinCtrl(panel, wxID_ANY, "1", wxPoint(5, 5));
        if (squeezed)
            spin->SetSize(40, 20);
        frame->SetSize(300, 200);
        frame->Show();
        // The control sits at x = 5, but its allocation shows this only after the toolkit has laid
        // out the window; measuring earlier would prove nothing.
        WaitUntil([&] { return MeasureInToolkit(spin).allocated.x > 1; }, 3000);
        WaitUntilIdle();
        // Messages and sizes are collected while the frame still exists, before its destruction
        // can add messages.
        const std::vector<std::string> said = diagnostics.Take();
        const std::vector<std::string> cut = SqueezedControls(frame);
        if (squeezed) {
            EXPECT_TRUE(Mentions(said, "gtk_box_gadget_distribute: assertion 'size >= 0' failed")) << said.size();
            EXPECT_TRUE(Mentions(cut, "wxSpinCtrl")) << cut.size();
        } else {
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_TRUE(cut.empty()) << cut.front();
        }
        DestroyAndWait(frame);
    }
}

// A line counts by its domain and level together: Gtk, Gdk and GLib-GObject warnings or criticals
// do, a plain Gtk message or a test's own failure does not.
TEST(ToolkitProbeGui, OnlyTheToolkitsCriticalsAndWarningsCount) {
    for (const auto& [line, complaint] : std::vector<std::pair<std::string, bool>>{
             {"(kelvo:12): Gtk-CRITICAL **: 10:00:00.000: gtk_box_gadget_distribute: assertion 'size >= 0' failed", true},
             {"(kelvo:12): Gtk-WARNING **: 10:00:00.000: for_size smaller than min-size", true},
             {"(kelvo:12): GLib-GObject-CRITICAL **: 10:00:00.000: g_object_unref: assertion failed", true},
             {"(kelvo:12): Gdk-WARNING **: 10:00:00.000: some warning", true},
             {"(kelvo:12): Gtk-Message: 10:00:00.000: Failed to load module", false},
             {"tests/kelvo/X.cpp:12: check failed: windows > 0", false},
         })
        EXPECT_EQ(GtkDiagnostics::IsToolkitComplaint(line), complaint) << line;
}

// Bar buttons as commands: a click on any button of a routed bar, however deep it sits, reaches
// the frame as the menu command of its number (or of the number it was given), and its own
// button event goes no further than the bar.
#include "ui/BarCommands.h"

#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include <vector>

namespace {

// Notes the menu commands and the button events that reach the frame.
class RecordingFrame : public wxFrame {
public:
    RecordingFrame() : wxFrame(nullptr, wxID_ANY, "bars") {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { buttons.push_back(e.GetId()); });
    }
    std::vector<int> commands;
    std::vector<int> buttons;
};

void Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(BarCommandsGui, EveryButtonOfARoutedBarSendsItsCommandToTheFrame) {
    auto* frame = new RecordingFrame;
    auto* bar = new wxPanel(frame, 218);
    auto* plain = new wxButton(bar, 194, "Fit");
    auto* group = new wxStaticBox(bar, wxID_ANY, "Marker");
    auto* nested = new wxButton(group, 1099, "Set");  // inside a group box, as in the side bars
    auto* renumbered = new wxButton(bar, wxID_ANY, "Set");
    SetBarButtonCommand(renumbered, 32776);
    auto* unrouted = new wxPanel(frame, 140);
    auto* elsewhere = new wxButton(unrouted, 1067, "Reset");
    RouteBarButtonsAsCommands(bar, frame);

    struct Case {
        wxWindow* button;
        int command;
    };
    for (Case c : {Case{plain, 194}, Case{nested, 1099}, Case{renumbered, 32776}}) {
        frame->commands.clear();
        frame->buttons.clear();
        EXPECT_EQ(BarButtonCommand(c.button), c.command);
        Click(c.button);
        EXPECT_EQ(frame->commands, std::vector<int>{c.command}) << c.command;
        EXPECT_TRUE(frame->buttons.empty()) << c.command;
    }

    // A bar that was not routed keeps its plain button events.
    frame->commands.clear();
    Click(elsewhere);
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_EQ(frame->buttons, std::vector<int>{1067});
    EXPECT_TRUE(DestroyAndWait(frame));
}

}  // namespace

// ui/BarCommands.cpp — bar buttons re-sent as the menu commands of their numbers.
#include "ui/BarCommands.h"

#include <wx/clntdata.h>
#include <wx/event.h>
#include <wx/window.h>

namespace {

// Turns clicks on a bar's buttons into menu commands for the frame. One handler bound on the bar
// catches the clicks that propagate up from its buttons, looks up each button's command number and
// sends a menu event with it. That number comes from client data attached earlier, or else from
// the button's window id.
class BarCommandData : public wxClientData {
public:
    explicit BarCommandData(int id) : Id(id) {}
    int Id;
};

}  // namespace

void SetBarButtonCommand(wxWindow* button, int commandId) {
    if (button)
        button->SetClientObject(new BarCommandData(commandId));
}

int BarButtonCommand(const wxWindow* button) {
    if (!button)
        return wxID_NONE;
    // The cast gives null both without client data and with client data of another class, so
    // either case falls back to the window id.
    if (const auto* data = dynamic_cast<const BarCommandData*>(button->GetClientObject()))
        return data->Id;
    return button->GetId();
}

void RouteBarButtonsAsCommands(wxWindow* bar, wxWindow* frame) {
    if (!bar || !frame)
        return;
    // The lambda keeps a raw frame pointer, so the frame must stay alive as long as the bar can
    // send clicks.
    bar->Bind(wxEVT_BUTTON, [frame](wxCommandEvent& click) {
        const auto* button = wxDynamicCast(click.GetEventObject(), wxWindow);
        if (!button) {
            click.Skip();
            return;
        }
        wxCommandEvent command(wxEVT_MENU, BarButtonCommand(button));
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
    });
}

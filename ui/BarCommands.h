// ui/BarCommands.h — the buttons of a frame's dialog bars send their commands the way the
// frame's menu items do.
#pragma once

class wxWindow;

// From now on a click on any button inside `bar` (at any depth) becomes the menu command of
// the button's number, sent to `frame`, which routes it as it routes a chosen menu item: to
// the active view, its document, then the frame itself. So a command handled once, as a
// menu command, is reached the same from its item and from its button. The button's own
// event ends at the bar.
void RouteBarButtonsAsCommands(wxWindow* bar, wxWindow* frame);

// For a bar button whose command number cannot be its window number (window numbers stop
// below 32767): the command it sends instead of its window number.
void SetBarButtonCommand(wxWindow* button, int commandId);
// The command a click on `button` sends.
int BarButtonCommand(const wxWindow* button);

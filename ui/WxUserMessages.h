// ui/WxUserMessages.h — shows the messages of computational code as wx message boxes.
#pragma once

// Installs (or, with false, removes) the sink that turns ShowMessage and AskYesNo into
// message boxes over the program's top window.
void InstallWxUserMessageSink(bool install = true);

#include <wx/string.h>

#include <string>

// What a box of the programs shows of `text` (wide words shortened, so that no box grows past
// the screen), and the title it carries: for the boxes the programs ask themselves.
wxString MessageBoxText(const std::string& text);
wxString MessageBoxTitle();

// A path as a menu item shows it: each word that cannot fit in half the screen in the menu's
// font shortened in its middle, as a box shortens it, so that no menu grows past the screen.
wxString MenuPathText(const wxString& path);

// ui/WxUserMessages.h — shows the messages of computational code as wx message boxes.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <string>

// Installs (or, with false, removes) the sink that turns ShowMessage and AskYesNo into
// message boxes over the program's top window.
void InstallWxUserMessageSink(bool install = true);

// What a message box shows of `text`: bytes that are not UTF-8 replaced (a path may hold any
// bytes), Windows line ends made plain, and each line no wider in MessageBoxFont than
// MessageBoxLineLimit, long paths shortened in the middle, so that no box grows past the screen.
wxString MessageBoxText(const std::string& text);
int MessageBoxLineLimit();  // half the width of the screen the program's window is on
wxFont MessageBoxFont();

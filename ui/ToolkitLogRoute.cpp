// ui/ToolkitLogRoute.cpp — the toolkit's log target whose boxes are the programs' own.
#include "ui/ToolkitLogRoute.h"

#include "platform/UserMessages.h"

#include <wx/log.h>

#include <string>

namespace {

MessageKind KindOfIcon(int style) {
    if (style & wxICON_ERROR)
        return MessageKind::Error;
    if (style & wxICON_WARNING)
        return MessageKind::Warning;
    return MessageKind::Information;
}

// The toolkit's GUI target gathers the messages and shows them when idle, one box for all;
// only the box is replaced. Its own box took a long path whole and grew past the screen.
class ToolkitLogToMessages : public wxLogGui {
    void DoShowSingleLogMessage(const wxString& message, const wxString&, int style) override {
        ShowMessage(message.utf8_string(), KindOfIcon(style));
    }
    // The messages gathered since the last idle time, oldest first, one to a line.
    void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                   const wxString&, int style) override {
        std::string text;
        for (const wxString& message : messages)
            text += (text.empty() ? "" : "\n") + message.utf8_string();
        ShowMessage(text, KindOfIcon(style));
    }
};

}  // namespace

void InstallToolkitLogRoute(bool install) {
    // The target replaced shows what it still holds first.
    delete wxLog::SetActiveTarget(install ? new ToolkitLogToMessages : nullptr);
}

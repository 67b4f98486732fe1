// ui/WxUserMessages.cpp — the wx message-box sink.
#include "ui/WxUserMessages.h"

#include "platform/UserMessages.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace {

// Some texts keep the line ends of the files they describe; a message box wants plain newlines.
wxString ForDisplay(const std::string& text) {
    wxString shown = wxString::FromUTF8(text);
    shown.Replace("\r\n", "\n");
    return shown;
}

class WxUserMessageSink : public UserMessageSink {
public:
    void Show(const std::string& text, MessageKind kind) override {
        long style = wxOK;
        switch (kind) {
        case MessageKind::Information: style |= wxICON_INFORMATION; break;
        case MessageKind::Warning: style |= wxICON_WARNING; break;
        case MessageKind::Error: style |= wxICON_ERROR; break;
        }
        wxMessageBox(ForDisplay(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Kelvo"), style,
                     wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    }
    bool AskYesNo(const std::string& text) override {
        return wxMessageBox(ForDisplay(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Kelvo"),
                            wxYES_NO | wxICON_QUESTION, wxTheApp ? wxTheApp->GetTopWindow() : nullptr) == wxYES;
    }
    bool AskOkCancel(const std::string& text) override {
        return wxMessageBox(ForDisplay(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Kelvo"),
                            wxOK | wxCANCEL | wxICON_QUESTION, wxTheApp ? wxTheApp->GetTopWindow() : nullptr) == wxOK;
    }
};

WxUserMessageSink sink;

}  // namespace

void InstallWxUserMessageSink(bool install) {
    SetUserMessageSink(install ? &sink : nullptr);
}

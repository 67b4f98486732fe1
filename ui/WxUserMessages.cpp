// ui/WxUserMessages.cpp — the wx message-box sink.
#include "ui/WxUserMessages.h"

#include "platform/UserMessages.h"
#include "ui/MessageText.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>

namespace {

// The toolkit's box wraps its text at about this many characters of average width.
constexpr int kBoxWrapCharacters = 60;

// Half the width of the screen the program's window is on.
int HalfScreenWidth() {
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const int index = top ? wxDisplay::GetFromWindow(top) : wxNOT_FOUND;
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    return area.width / 2;
}

// The width at which the box wraps its lines: a word no wider than that keeps the box as
// narrow as any wrapped text does.
int BoxWrapWidth(wxDC& dc) {
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxString sample = "The quick brown fox jumps over the lazy dog.";
    return dc.GetTextExtent(sample).x * kBoxWrapCharacters / static_cast<int>(sample.length());
}

wxFont MessageBoxFont() {
    // The box may show its text in a larger bold face than the normal one: measure with that.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.25);
    return font;
}

}  // namespace

wxString MessageBoxTitle() { return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Kelvo"); }

// What a box shows of `text`: bytes that are not UTF-8 replaced (a path may hold any bytes),
// and each word that cannot wrap (a long path) no wider than the box's own wrapping nor half
// the screen, shortened in its middle, so that no box grows past the screen. Every other word
// and every number is shown whole, for the box to wrap.
wxString MessageBoxText(const std::string& text) {
    // Some texts keep the line ends of the files they describe; a message box wants plain newlines.
    std::string plain = ReplaceInvalidUtf8(text);
    for (std::size_t at = plain.find("\r\n"); at != std::string::npos; at = plain.find("\r\n", at))
        plain.erase(at, 1);
    wxMemoryDC probe;
    wxBitmap one(1, 1, 24);
    probe.SelectObject(one);
    const int limit = std::min(HalfScreenWidth(), BoxWrapWidth(probe));
    probe.SetFont(MessageBoxFont());
    const auto width = [&](const std::string& word) { return probe.GetTextExtent(wxString::FromUTF8(word)).x; };
    return wxString::FromUTF8(ShortenWideWords(plain, limit, width));
}

wxString MenuPathText(const wxString& path) {
    wxMemoryDC probe;
    wxBitmap one(1, 1, 24);
    probe.SelectObject(one);
    probe.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // A menu item does not wrap at its spaces: the whole path is one word, its spaces held
    // apart by a byte no path shows while it is shortened.
    constexpr char kHeldSpace = '\x1f';
    std::string held = ReplaceInvalidUtf8(path.utf8_string());
    std::replace(held.begin(), held.end(), ' ', kHeldSpace);
    const auto width = [&](const std::string& word) {
        std::string shown = word;
        std::replace(shown.begin(), shown.end(), kHeldSpace, ' ');
        return probe.GetTextExtent(wxString::FromUTF8(shown)).x;
    };
    std::string shortened = ShortenWideWords(held, HalfScreenWidth(), width);
    std::replace(shortened.begin(), shortened.end(), kHeldSpace, ' ');
    return wxString::FromUTF8(shortened);
}

namespace {

class WxUserMessageSink : public UserMessageSink {
public:
    void Show(const std::string& text, MessageKind kind) override {
        long style = wxOK;
        switch (kind) {
        case MessageKind::Information: style |= wxICON_INFORMATION; break;
        case MessageKind::Warning: style |= wxICON_WARNING; break;
        case MessageKind::Error: style |= wxICON_ERROR; break;
        }
        wxMessageBox(MessageBoxText(text), MessageBoxTitle(), style, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    }
    bool AskYesNo(const std::string& text) override {
        return wxMessageBox(MessageBoxText(text), MessageBoxTitle(),
                            wxYES_NO | wxICON_QUESTION, wxTheApp ? wxTheApp->GetTopWindow() : nullptr) == wxYES;
    }
    bool AskOkCancel(const std::string& text) override {
        return wxMessageBox(MessageBoxText(text), MessageBoxTitle(),
                            wxOK | wxCANCEL | wxICON_QUESTION, wxTheApp ? wxTheApp->GetTopWindow() : nullptr) == wxOK;
    }
};

WxUserMessageSink sink;

}  // namespace

void InstallWxUserMessageSink(bool install) {
    SetUserMessageSink(install ? &sink : nullptr);
}

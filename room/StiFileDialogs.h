// room/StiFileDialogs.h — the file dialogs in front of the speech-level files and the report
// file of the STI windows, and the clipboard copy of a report's text.
#pragma once

#include <string>

class wxWindow;

// Each asks for the file name (cancel does nothing and returns false), then reads or writes.
bool ExportSpeechLevelsText(wxWindow* parent);
bool ImportSpeechLevelsText(wxWindow* parent);
bool SaveReportText(wxWindow* parent, const std::string& text);

// Puts the text on the clipboard as it is (CR LF pairs kept); the clipboard's messages on
// failure: "Cannot open the Clipboard", or "Unable to set Clipboard data" (the toolkit gives
// no error code to add).
bool CopyReportText(const std::string& text);

// Where CopyReportText puts its text: the toolkit's clipboard, unless another is installed
// (a test's, which can refuse).
class ReportClipboard {
public:
    virtual ~ReportClipboard() = default;
    virtual bool Open() = 0;
    virtual bool SetText(const std::string& text) = 0;
    virtual void Close() = 0;
};
// Installs `clipboard` (nullptr: the toolkit's again) and returns the one before.
ReportClipboard* SetReportClipboard(ReportClipboard* clipboard);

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
// failure.
bool CopyReportText(const std::string& text);

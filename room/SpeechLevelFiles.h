// room/SpeechLevelFiles.h — the octave speech levels and signal-to-noise ratios as a text
// file ("oct-Ls-snr.txt") and the saving of a report, without the file dialogs.
#pragma once

#include <string>

// Writes the seven bands of StiSpeechLevel and StiSnr; shows "Can't create the file" and
// returns false when the file cannot be created.
bool ExportSpeechLevelsTo(const std::string& path);

// Reads seven bands, 125 Hz first and in rising order, into StiSpeechLevel and StiSnr; the
// arrays change only when all seven were read. Failures show their message ("Can't open
// file: " + path, "Lexical error in line %d!", "Seven frequencies must be defined!") and
// return false. A value that is no finite number, a level beyond the meters' bound or a
// ratio beyond twice it is a lexical error too.
bool ImportSpeechLevelsFrom(const std::string& path);

// Writes `text` byte for byte (the report carries its own CR LF pairs); "Can't create the
// file" and false when it cannot be created.
bool SaveReportTo(const std::string& path, const std::string& text);

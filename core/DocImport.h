// core/DocImport.h — readers of impulse responses and signal records made by other measurement systems.
#pragma once

#include "core/LevelLimits.h"
#include "core/PirFile.h"
#include "core/PirHeader.h"

#include <iosfwd>
#include <string>
#include <vector>

class RtaDocData;

// Fewer samples than this are padded with zeros on import.
inline constexpr int kImportMinSamples = 2048;
// Rates every import accepts, in Hz: the bounds of a sampling rate in every file.
inline constexpr int kMinImportRate = kLowestSampleRateHz;
inline constexpr int kMaxImportRate = kHighestSampleRateHz;

// Every reader checks the whole file into `record` and shows the message of each refusal
// (and of each warning after which it goes on). `record` is complete only when the reader
// returns true: Header as an import writes it, Samples padded to Header.NumSamples, Note.
// `path` is the file's name as the note quotes it.

// MLSSA binary time file (.tim).
bool ImportTimFile(std::istream& in, const std::string& path, PirFileContents& record);
// MLSSA text: a 0 line, the sample period in ms, the count, one sample a line.
bool ImportMlssaText(std::istream& in, const std::string& path, PirFileContents& record);
// Lines of time in seconds and amplitude; other lines are skipped.
bool ImportTimeAmplitudeText(std::istream& in, const std::string& path, bool impulseResponse,
                             PirFileContents& record);
// WinMLS binary file (.wmb), versions 1, 3 and 4.
bool ImportWmbFile(std::istream& in, const std::string& path, PirFileContents& record);

// The header every import writes, with the fields that do not depend on the format.
PirHeader ImportHeader(float sampleRateKHz, int sampleRate, int recordKind, int numAverages, int excitationType);
// Sets NumSamples to the count read, raised to kImportMinSamples with zeros.
void PadImportedSamples(PirFileContents& record);

// Entries of the channel list of the WAV import: "Mono" for one channel, otherwise
// "0-Left", "1-Right", then the channel numbers.
std::vector<std::string> ImportChannelItems(int channelCount);

// Puts an accepted import into the document: the samples (the rest of the buffer zero),
// the header and the note.
void CommitImport(RtaDocData& doc, const PirFileContents& record);

// The document path of a file import: the file's path with its last three characters
// replaced by "pir"; the title is the part after the last '/'.
std::string ImportedDocumentPath(const std::string& filePath);
std::string ImportedDocumentTitle(const std::string& documentPath);

// ir/DocImportWav.h — one channel of a WAV file as the document's record, and the record as a mono WAV file.
#pragma once

#include "core/PirFile.h"
#include "core/PirHeader.h"

#include <cstdint>
#include <string>

class CWavFile;

enum class WavImportOpen { Failed, Refused, Ready };

// Opens `path` for the import and checks it (CheckWavImport). A file that does not open
// gives Failed, one the import does not take Refused (after its message); both leave `wav`
// closed.
WavImportOpen OpenWavImport(CWavFile& wav, const std::string& path);
// Checks an open file before the channel is asked for: 16, 24 or 32 bits, and a rate of
// 1,000 to 500,000 Hz like every other import. A refused file shows its message and is
// closed.
WavImportOpen CheckWavImport(CWavFile& wav);

// Reads sample `channel` of each frame from `startFrame` on (at most 524,288 frames) into
// `record`, as an impulse response or a signal record. Fewer than 64 frames, a channel or
// start outside the file, a sample that is not a finite number and any read error are
// refused with their message.
bool ReadWavImport(CWavFile& wav, int channel, std::int64_t startFrame, bool impulseResponse,
                   const std::string& notePath, PirFileContents& record);

enum class WavExportResult { Written, Empty, CreateFailed };

// Writes the record as a one-channel file at its rate: 16-bit PCM scaled to 32760 per unit
// (or to its peak), or 32-bit float divided by the same divisor. An empty record writes
// nothing; a file that cannot be written completely is removed.
WavExportResult WriteWavExport(const std::string& path, const PirHeader& header, const float* samples,
                               bool floatSamples);

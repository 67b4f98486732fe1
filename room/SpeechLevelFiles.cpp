// room/SpeechLevelFiles.cpp — speech-level text files and report files.
#include "room/SpeechLevelFiles.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "room/LineReader.h"
#include "room/StiLevels.h"
#include "room/StiTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Writes speech levels and signal-to-noise ratios as fixed columns, reads such a file back, and
// saves report text. Both exports build the whole text first and pass it to WriteAll, whose binary
// mode keeps CR LF pairs as they are. Export and import work on the process-wide level arrays;
// import gathers its rows in local arrays and copies them over at the end.
bool WriteAll(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool ExportSpeechLevelsTo(const std::string& path) {
    std::string text = "    F(Hz)   Ls(dB)  SNR(dB)\r\n";
    for (int k = 0; k < kStiBandCount; ++k)
        text += CFormat(" %8d %8.2f %8.2f\r\n", int(kStiBandCentres[k]), double(GetStiSpeechLevel()[k]),
                        double(GetStiSnr()[k]));
    return WriteAll(path, text);
}

bool ImportSpeechLevelsFrom(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    TextLineReader reader(file);
    if (!file) {
        ShowMessage("Can't open file: " + path);
        return false;
    }
    float speech[kStiBandCount], snr[kStiBandCount];
    // Both the number of bands read and the index of the centre expected next. A row with another
    // frequency is skipped, so with 125, 500, 250 the 500 is passed over while 250 is awaited, and
    // a later 500 row is needed.
    int found = 0;
    std::string line;
    while (found < kStiBandCount && reader.Next(line)) {
        const char* p = SkipSeparators(line.c_str());
        // Lets the column heading and other text lines pass without an error.
        if (!StartsWithNumber(p))
            continue;
        const std::string lexical = CFormat("Lexical error in line %d!", reader.LineNumber());
        double frequency, level, ratio;
        if (!CParseNumber(p, &frequency, nullptr) || !std::isfinite(frequency)) {
            ShowMessage(lexical);
            return false;
        }
        // A written centre may lie a little below its integer (999.995 is 1000 Hz).
        if (std::trunc(frequency + 0.01) != double(kStiBandCentres[found]))
            continue;
        // Moves from the frequency to the level; the same step below moves on to the ratio.
        // Columns are found by order, not by position in the line.
        p = SkipNumberAndSeparators(p);
        // Levels and ratios under the bounds of the meter levels they are also handed over
        // from: beyond them the corrections' powers of ten overflow.
        if (!CParseNumber(p, &level, nullptr) || !UsableMeterLevel(level)) {
            ShowMessage(lexical);
            return false;
        }
        p = SkipNumberAndSeparators(p);
        if (!CParseNumber(p, &ratio, nullptr) || !UsableMeterLevelRatio(ratio)) {
            ShowMessage(lexical);
            return false;
        }
        speech[found] = float(level);
        snr[found] = float(ratio);
        ++found;
    }
    if (found < kStiBandCount) {
        ShowMessage("Seven frequencies must be defined!");
        return false;
    }
    // Reached only with all seven bands accepted, so a failed import leaves both arrays untouched.
    std::copy(speech, speech + kStiBandCount, GetStiSpeechLevel());
    std::copy(snr, snr + kStiBandCount, GetStiSnr());
    return true;
}

bool SaveReportTo(const std::string& path, const std::string& text) { return WriteAll(path, text); }

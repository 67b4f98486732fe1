// room/StiOctSplData.cpp — the speech and noise octave-level record and its files.
#include "room/StiOctSplData.h"

#include "core/ByteFields.h"
#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "room/LineReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Moves one octave-level record between memory and its binary file, prints it as a text table, and
// reads noise levels from plain text. Load and Save must list the fields in the same order, since
// the file carries no field names. The table derives the columns that were not measured, using the
// speech-plus-noise subtraction when the signal was recorded with noise in it.
constexpr char kSignature[4] = {'O', 'S', 'N', '\0'};
constexpr std::uint32_t kVersion = 256;
// 52 bytes of header: signature, version and band count 4 each, three doubles 24, four integers
// 16. Three arrays of ten doubles add 240, which makes 292.
constexpr std::size_t kFileBytes = 52 + 3 * 8 * kStiOctBands;

}  // namespace

bool CStiOctSplData::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ShowMessage("Can't open the file");
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ByteReader in(bytes);
    char signature[4] = {1, 1, 1, 1};
    std::uint32_t version = 0;
    if (!in.ReadArray(signature, 4) || std::memcmp(signature, kSignature, 4) != 0) {
        ShowMessage("Bad .osn file signature");
        return false;
    }
    if (!in.Read(&version)) {
        ShowMessage("Unexpected end of .osn file");
        return false;
    }
    // Only versions above 256 are refused; lower ones are read with this same layout.
    if (version > kVersion) {
        ShowMessage("Wrong .osn file version");
        return false;
    }
    // Everything goes into a copy first: a refused file leaves no half-read record behind.
    CStiOctSplData read = *this;
    std::int32_t count = 0;
    bool complete = in.Read(&count);
    // Checked before the arrays are read, because they have a fixed size. A file that ends inside
    // the count skips this test and gets the end-of-file message below.
    if (complete && count != kStiOctBands) {
        ShowMessage("Bad .osn file band count");
        return false;
    }
    // The chain stops at the first field that cannot be read. The order is that of Save.
    complete = complete && in.Read(&read.signalLevelA) && in.Read(&read.noiseLevelA) && in.Read(&read.intgTime) &&
               in.Read(&read.weightChar) && in.Read(&read.signalValid) && in.Read(&read.noiseValid) &&
               in.Read(&read.signalIncludesNoise) && in.ReadArray(read.bandFreq, kStiOctBands) &&
               in.ReadArray(read.signalLevel, kStiOctBands) && in.ReadArray(read.noiseLevel, kStiOctBands);
    if (!complete) {
        ShowMessage("Unexpected end of .osn file");
        return false;
    }
    // The levels go through powers of ten into the speech level, the SNR and the export: a
    // level beyond the meters' bound would come out of them as an infinity or a NaN.
    const double totals[2] = {read.signalLevelA, read.noiseLevelA};
    // The two totals sit in an array so that they pass the same level test as the bands. The
    // integration time must be finite as well as positive, since infinity alone would pass the
    // second condition.
    if (!AllUsableFrequencies(read.bandFreq, kStiOctBands) ||
        !AllValuesPass(read.signalLevel, kStiOctBands, UsableMeterLevel) ||
        !AllValuesPass(read.noiseLevel, kStiOctBands, UsableMeterLevel) || !AllValuesPass(totals, 2, UsableMeterLevel) ||
        !std::isfinite(read.intgTime) || !(read.intgTime > 0)) {
        ShowMessage("Bad .osn file data");
        return false;
    }
    // Set in the copy, so the single assignment below changes the whole record at once.
    read.bandCount = kStiOctBands;
    read.fileName = path;
    *this = read;
    return true;
}

// The record is put together in memory and written in one call, so one size comparison covers all
// of it.
bool CStiOctSplData::Save(const std::string& path) {
    std::string bytes;
    bytes.reserve(kFileBytes);
    bytes.append(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::int32_t(kStiOctBands));
    PutField(bytes, signalLevelA);
    PutField(bytes, noiseLevelA);
    PutField(bytes, intgTime);
    // The cast fixes these fields at four bytes whatever the size of int.
    PutField(bytes, std::int32_t(weightChar));
    PutField(bytes, std::int32_t(signalValid));
    PutField(bytes, std::int32_t(noiseValid));
    PutField(bytes, std::int32_t(signalIncludesNoise));
    for (double f : bandFreq) PutField(bytes, f);
    for (double l : signalLevel) PutField(bytes, l);
    for (double l : noiseLevel) PutField(bytes, l);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    if (std::fclose(file) != 0 || !written) {
        ShowMessage("Can't create the file");
        return false;
    }
    fileName = path;
    return true;
}

// Subtracts intensities, not decibels: 60 dB with 50 dB of noise gives 10 log10(1000000 - 100000)
// = 59.54 dB.
double SpeechFromSpeechPlusNoiseExact(double lsn, double ln, double* clampedNoise) {
    // Keeps the difference positive, as the logarithm needs. For 60 dB of both, the noise becomes
    // 59.99 dB and the speech 33.62 dB.
    const double noise = std::min(ln, lsn - 0.01);
    // The pointer is optional; callers that need only the speech level pass nullptr.
    if (clampedNoise)
        *clampedNoise = noise;
    // Up to 26.38 dB below the signal: held where it is derived, so that a signal at the
    // bound still gives a speech level its files take.
    return HeldMeterLevel(10 * std::log10(std::pow(10.0, lsn / 10) - std::pow(10.0, noise / 10)));
}

float SpeechFromSpeechPlusNoise(double lsn, double ln) { return float(SpeechFromSpeechPlusNoiseExact(lsn, ln, nullptr)); }

// Gives two lines of totals, a column heading and one row per band. The signalIncludesNoise flag
// decides whether signalLevel fills the Ls+n column or the Ls column; the other one is calculated.
std::vector<std::string> StiOctSplExportLines(const CStiOctSplData& d) {
    std::vector<std::string> lines;
    if (d.signalIncludesNoise)
        lines.push_back(CFormat("LeqA(speech+noise) = %7.2fdB", d.signalLevelA));
    else
        lines.push_back(CFormat("LeqA(speech) = %7.2fdB", d.signalLevelA));
    lines.push_back(CFormat("LeqA(noise) = %7.2fdBA", d.noiseLevelA));
    lines.push_back("    F(Hz)   Ls(dB)  SNR(dB) Ls+n(dB)   Ln(dB)");
    for (int i = 0; i < kStiOctBands; ++i) {
        const double ln = d.noiseLevel[i];
        double ls, snr, lsn;
        if (d.signalIncludesNoise) {
            lsn = d.signalLevel[i];
            double clamped = ln;
            ls = SpeechFromSpeechPlusNoiseExact(lsn, ln, &clamped);
            // The ratio uses the limited noise, while the Ln column prints the measured one. With
            // 60 dB in both, the row shows Ls 33.62, SNR -26.37 and Ln 60.00.
            snr = ls - clamped;
        } else {
            ls = d.signalLevel[i];
            snr = ls - ln;
            // Levels add as intensities: speech and noise of 60 dB each give 63.01 dB, with an SNR
            // of 0.
            lsn = 10 * std::log10(std::pow(10.0, ls / 10) + std::pow(10.0, ln / 10));
        }
        lines.push_back(CFormat(" %8.1f %8.2f %8.2f %8.2f %8.2f", d.bandFreq[i], ls, snr, lsn, ln));
    }
    return lines;
}

bool ExportStiOctSplText(const CStiOctSplData& data, const std::string& path) {
    std::string text;
    for (const std::string& line : StiOctSplExportLines(data)) text += line + "\r\n";
    // Binary mode keeps the CR LF pairs exactly as they were built above.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// Takes the pairs in the order of expectedFreq, with the count of accepted pairs as the index of
// the next expected one. Reading stops once count pairs are in, so later lines are not examined.
int ReadTenOctaveLevels(const std::string& path, const double* expectedFreq, double* out, int count, int showMessages) {
    // Returns 0 itself, so each failure can be reported and returned in one statement.
    auto fail = [showMessages](const std::string& message) {
        if (showMessages)
            ShowMessage(message);
        return 0;
    };
    // An empty path fails without a message, even when messages are wanted.
    if (path.empty())
        return 0;
    std::ifstream file(path, std::ios::binary);
    TextLineReader reader(file);
    if (!file)
        return fail("Can't open file: " + path);
    int read = 0;
    std::string line;
    while (read < count && reader.Next(line)) {
        const char* p = SkipSeparators(line.c_str());
        // Headings, blank lines and other text may stand before or between the pairs.
        if (!StartsWithNumber(p))
            continue;
        double frequency, level;
        if (!CParseNumber(p, &frequency, nullptr) || !std::isfinite(frequency))
            return fail(CFormat("Lexical error in line %d!", reader.LineNumber()));
        p = SkipNumberAndSeparators(p);
        // A noise level under the bound of the .osn record it goes into.
        if (!CParseNumber(p, &level, nullptr) || !UsableMeterLevel(level))
            return fail(CFormat("Lexical error in line %d!", reader.LineNumber()));
        // Compared exactly and in sequence: with the nominal frequencies the third pair must be
        // 125, and a 250 there ends the reading even if 125 follows.
        if (frequency != expectedFreq[read])
            return fail(CFormat("Not valid frequency in line %d", reader.LineNumber()));
        out[read++] = level;
    }
    if (read < count)
        return fail("Ten frequencies must be defined!");
    return 1;
}

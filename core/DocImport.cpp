// core/DocImport.cpp — the foreign-format readers: every count, length and offset is checked before it sizes a read.
#include "core/DocImport.h"

#include "core/RtaDocData.h"
#include "platform/CLocaleText.h"
#include "platform/TextLines.h"
#include "platform/TextNumbers.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <locale.h>

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool ReadExactly(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    return static_cast<std::size_t>(in.gcount()) == bytes;
}

// Reads what is there, up to `bytes`; the rest of the destination is left as it was.
void ReadUpTo(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    in.clear(in.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
}

template <typename T>
T FieldAt(const unsigned char* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// A zero-padded text field: its bytes up to the first zero, never past the field.
std::string TextField(const unsigned char* bytes, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(bytes);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

// "%g" and "%d" conversions: leading white space, then the number in the C locale.
bool ScanFloat(const char* text, float& value) {
    char* end = nullptr;
    value = strtof_l(text, &end, CLocale());
    return end != text;
}

bool ScanInt(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text;
}

// The rate in Hz nearest to `rateHz` when it lies in the imports' range. A rate read back
// from printed times lies a hair either side of the true one (44100 Hz as 44099.99), so
// it is rounded, never truncated. Checked in double before any narrowing: a step of
// 1e-300 s must not become a float.
bool RoundedImportRate(double rateHz, int& rate) {
    const double hz = std::round(rateHz);
    if (!(hz >= kMinImportRate && hz <= kMaxImportRate))
        return false;
    rate = static_cast<int>(hz);
    return true;
}

// The number `text` starts with (after white space) and half the step of its last printed
// digit: "0.022676" is 0.022676 ± 0.0000005, "2.2676E-02" the same.
bool ScanWithResolution(const char* text, double& value, double& halfStep) {
    const char* end = nullptr;
    if (!CParseNumber(text, &value, &end))
        return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    int decimals = 0;
    long exponent = 0;
    for (bool afterPoint = false; p < end; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (*p == 'e' || *p == 'E') {
            // Far beyond any float; the clamp keeps the arithmetic below in range.
            exponent = std::clamp(std::strtol(p + 1, nullptr, 10), -400L, 400L);
            break;
        } else if (afterPoint && *p >= '0' && *p <= '9') {
            ++decimals;
        }
    }
    halfStep = 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
    return true;
}

// The rate of a sample period printed in milliseconds. The period carries only the digits
// it was printed with (six decimals put 44100 Hz at 44099.49 and 48000 Hz at 48000.77), so
// of the whole rates whose period prints the same, the roundest is taken (the most
// trailing zeros, then the one nearest to 1 / period); when the digits pin the rate down
// to less than a hertz it is 1 / period rounded.
bool RateOfPrintedPeriod(double periodMs, double halfStepMs, int& rate) {
    if (!(periodMs > 0.0 && std::isfinite(periodMs)))
        return false;
    const double nearest = 1000.0 / periodMs;
    const double lowest = 1000.0 / (periodMs + halfStepMs);
    const double highest = periodMs > halfStepMs ? 1000.0 / (periodMs - halfStepMs) : HUGE_VAL;
    for (double step = 100000.0; step >= 1.0; step /= 10.0) {
        const double below = std::floor(nearest / step) * step;
        double best = 0.0;
        for (double candidate : {below, below + step})
            if (candidate >= lowest && candidate <= highest &&
                (best == 0.0 || std::fabs(candidate - nearest) < std::fabs(best - nearest)))
                best = candidate;
        if (best > 0.0)
            return RoundedImportRate(best, rate);
    }
    return RoundedImportRate(nearest, rate);
}

// .tim layout.
constexpr std::int32_t kTimSignature = -21555;
constexpr int kTimMinSamples = 64;
constexpr std::size_t kTimHeaderBytes = 14;
constexpr std::size_t kTimTitleBytes = 80;
constexpr std::size_t kTimTextBytes = 60;

// .wmb layouts.
constexpr std::size_t kWmbV1HeaderBytes = 40;
constexpr std::size_t kWmbV1CommentKept = 60;
constexpr std::size_t kWmbV3SamplesAt = 868;
constexpr std::size_t kWmbV4SamplesAt = 928;
constexpr const char* kWmbBadData = "Bad data read from .wmb file";

}  // namespace

PirHeader ImportHeader(float sampleRateKHz, int sampleRate, int recordKind, int numAverages, int excitationType) {
    PirHeader header{};
    header.SampleRateKHz = sampleRateKHz;
    header.SampleRate = sampleRate;
    header.NumSamples = 0;
    header.InputDevice = 0;
    header.Sensitivity = 1.0f;
    header.RecordKind = recordKind;
    header.MeasuredFlag = 0;
    header.NumAverages = numAverages;
    header.DualChFilter = 0;
    header.ExcitationType = excitationType;
    header.Level1 = 1.0f;
    header.Level2 = 1.0f;
    header.ExcitationVariant = 0;
    header.CursorPos = 0;
    header.MarkerPos = -1;
    return header;
}

void PadImportedSamples(PirFileContents& record) {
    if (record.Samples.size() < static_cast<std::size_t>(kImportMinSamples))
        record.Samples.resize(kImportMinSamples, 0.0f);
    record.Header.NumSamples = static_cast<std::int32_t>(record.Samples.size());
}

bool ImportTimFile(std::istream& in, const std::string& path, PirFileContents& record) {
    unsigned char head[kTimHeaderBytes];
    if (!ReadExactly(in, head, sizeof head) || FieldAt<std::int32_t>(head, 0) != kTimSignature) {
        ShowMessage("Error: Not valid .TIM file!");
        return false;
    }
    const auto dataType = FieldAt<std::int16_t>(head, 4);
    int kind = kRecordImpulseResponse;
    if (dataType == 0) {
        kind = kRecordSignal;
    } else if (dataType != 1 && dataType != 2) {
        ShowMessage("Error: .TIM file contains unknown type of response data!", MessageKind::Warning);
    }
    const auto periodMs = FieldAt<float>(head, 6);
    if (periodMs == 0.0f) {
        ShowMessage("Error: .TIM file does not contain valid data!");
        return false;
    }
    const float rateKHz = 1.0f / periodMs;
    if (!(rateKHz >= 1.0f && rateKHz <= 200.0f)) {
        ShowMessage("Error: .TIM file sample rate problem!");
        return false;
    }
    const auto count = FieldAt<std::int32_t>(head, 10);
    if (count < kTimMinSamples) {
        ShowMessage("Error: .TIM file has to contain at least 64 samples!");
        return false;
    }
    if (count > kPirMaxSamples) {
        ShowMessage("Error: Unaceptable number of samples in .TIM file!");
        return false;
    }
    std::vector<float> samples(static_cast<std::size_t>(count));
    if (!ReadExactly(in, samples.data(), samples.size() * sizeof(float))) {
        ShowMessage("Bad data read from .tim file");
        return false;
    }
    if (!AllUsableSamples(samples.data(), samples.size())) {
        ShowMessage("Error: .TIM file does not contain valid data!");
        return false;
    }

    record.Header = ImportHeader(rateKHz, static_cast<int>(std::lround(rateKHz * 1000.0f)), kind, 10, 12);
    record.Samples = std::move(samples);
    PadImportedSamples(record);

    // The two texts are optional: a file that ends before them has none.
    unsigned char title[kTimTitleBytes] = {};
    ReadUpTo(in, title, sizeof title);
    title[sizeof title - 1] = 0;
    unsigned char text[kTimTextBytes] = {};
    ReadUpTo(in, text, sizeof text);
    text[sizeof text - 1] = 0;
    record.Note.clear();
    const std::string titleText = TextField(title, sizeof title);
    if (!titleText.empty())
        record.Note = "Imported MLSSA .tim file:\r\n" + path + "\r\n" + titleText + "\r\n";
    record.Note += TextField(text, sizeof text);
    return true;
}

bool ImportMlssaText(std::istream& in, const std::string& path, PirFileContents& record) {
    TextLineReader lines(in);
    std::string line;
    long long first = 0;
    if (!lines.Next(line) || !ScanInt(line.c_str(), first) || first != 0) {
        ShowMessage("This is not MLSSA ASCII IR file. Must start with char 0!");
        return false;
    }
    double periodMs = 0.0;
    double halfStepMs = 0.0;
    int rate = 0;
    if (!lines.Next(line) || !ScanWithResolution(line.c_str(), periodMs, halfStepMs) ||
        !RateOfPrintedPeriod(periodMs, halfStepMs, rate)) {
        ShowMessage("Error reading MLSSA ASCII IR file");
        return false;
    }
    const float rateKHz = 1.0f / static_cast<float>(periodMs);
    // A count that is not a positive number leaves nothing to import.
    long long count = 0;
    if (!lines.Next(line) || !ScanInt(line.c_str(), count) || count < 1) {
        ShowMessage("Error reading MLSSA ASCII IR file");
        return false;
    }
    count = std::min<long long>(count, kPirMaxSamples);

    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count));
    while (static_cast<long long>(samples.size()) < count) {
        if (!lines.Next(line)) {
            ShowMessage("Error: wrong number of data points!");
            return false;
        }
        float value = 0.0f;
        // A data line without a number would leave a hole in the record; "nan", "inf" or a
        // number beyond the samples' bound would poison every sum over it.
        if (!ScanFloat(line.c_str(), value) || !UsableSample(value)) {
            ShowMessage("Error reading MLSSA ASCII IR file");
            return false;
        }
        samples.push_back(value);
    }

    record.Header = ImportHeader(rateKHz, rate, kRecordImpulseResponse, 10, 12);
    record.Samples = std::move(samples);
    PadImportedSamples(record);
    record.Note = "Imported file:\r\n" + path;
    if (lines.Next(line)) {
        record.Note += "File info:\r\n" + line;
    }
    return true;
}

bool ImportTimeAmplitudeText(std::istream& in, const std::string& path, bool impulseResponse,
                             PirFileContents& record) {
    // One more than the record holds: reading stops there and the last one is dropped.
    constexpr std::size_t kReadLimit = static_cast<std::size_t>(kPirMaxSamples) + 1;
    std::vector<float> samples;
    double firstTime = 0.0;
    double lastTime = 0.0;
    TextLineReader lines(in);
    std::string line;
    while (samples.size() < kReadLimit && lines.Next(line)) {
        const int lineNumber = lines.LineNumber();
        const LineNumbers numbers = ReadLineNumbers(line, 2);
        if (!numbers.data)
            continue;
        const bool readable = numbers.count == 2;
        const double time = numbers.value[0];
        const double amplitude = numbers.value[1];
        // "nan", "inf" and numbers beyond the samples' bound are not amplitudes a record can hold.
        if (!readable || !UsableSample(amplitude)) {
            ShowMessage("Lexical error in line " + std::to_string(lineNumber) + "!");
            return false;
        }
        if (samples.empty())
            firstTime = time;
        samples.push_back(static_cast<float>(amplitude));
        lastTime = time;
    }
    // The step spans the first to the last time, which need not start at 0; one sample has
    // no step.
    const double step =
        samples.size() > 1 ? (lastTime - firstTime) / static_cast<double>(samples.size() - 1) : 0.0;
    if (samples.size() > static_cast<std::size_t>(kPirMaxSamples))
        samples.resize(kPirMaxSamples);
    int rate = 0;
    if (!(step > 0.0) || !RoundedImportRate(1.0 / step, rate)) {
        ShowMessage("Error reading ASCII file - sample rate out of range!");
        return false;
    }
    const auto rateKHz = static_cast<float>(0.001 / step);

    record.Header = impulseResponse ? ImportHeader(rateKHz, rate, kRecordImpulseResponse, 1, 14)
                                    : ImportHeader(rateKHz, rate, kRecordSignal, 1, 0);
    record.Samples = std::move(samples);
    PadImportedSamples(record);
    record.Note = "Imported file:\r\n" + path;
    return true;
}

bool ImportWmbFile(std::istream& in, const std::string& path, PirFileContents& record) {
    unsigned char start[8];
    if (!ReadExactly(in, start, sizeof start) || std::memcmp(start, "WMLS", 4) != 0) {
        ShowMessage("Error: Not signed as .WMB file!");
        return false;
    }
    // Version 2 has no known header layout.
    const auto version = FieldAt<std::uint32_t>(start, 4);
    if (version != 1 && version != 3 && version != 4) {
        ShowMessage("Error: Illegal version of .WMB file.");
        return false;
    }

    std::int64_t count = 0;
    double rate = 0.0;
    std::int32_t averages = 0;
    std::string title, comment, unit;
    if (version == 1) {
        unsigned char head[kWmbV1HeaderBytes - sizeof start];
        if (!ReadExactly(in, head, sizeof head)) {
            ShowMessage(kWmbBadData);
            return false;
        }
        averages = FieldAt<std::int32_t>(head, 0);
        // An order field of n gives 2^(n-1) - 1 samples; orders past 62 only need to be "too many".
        const auto order = FieldAt<std::int32_t>(head, 4);
        count = order < 2 ? 0 : order > 62 ? INT64_MAX : (std::int64_t{1} << (order - 1)) - 1;
        rate = FieldAt<std::uint32_t>(head, 8);
        const auto commentLength = FieldAt<std::int32_t>(head, 28);
        if (commentLength < 0) {
            ShowMessage(kWmbBadData);
            return false;
        }
        // The comment with its terminating zero; only its start is kept, the rest skipped.
        unsigned char kept[kWmbV1CommentKept] = {};
        const std::size_t keptBytes = std::min<std::size_t>(static_cast<std::size_t>(commentLength), sizeof kept);
        if (!ReadExactly(in, kept, keptBytes) ||
            !in.ignore(static_cast<std::streamsize>(commentLength) + 1 - static_cast<std::streamsize>(keptBytes)) ||
            in.gcount() != static_cast<std::streamsize>(commentLength) + 1 - static_cast<std::streamsize>(keptBytes)) {
            ShowMessage(kWmbBadData);
            return false;
        }
        comment = TextField(kept, keptBytes);
    } else {
        const std::size_t samplesAt = version == 3 ? kWmbV3SamplesAt : kWmbV4SamplesAt;
        std::vector<unsigned char> head(samplesAt);
        std::memcpy(head.data(), start, sizeof start);
        if (!ReadExactly(in, head.data() + sizeof start, samplesAt - sizeof start)) {
            ShowMessage(kWmbBadData);
            return false;
        }
        title = TextField(head.data() + 8, 80);
        comment = TextField(head.data() + 88, 60);
        rate = FieldAt<float>(head.data(), 180);
        count = FieldAt<std::int32_t>(head.data(), 184);
        unit = TextField(head.data() + 241, 11);
        averages = FieldAt<std::int32_t>(head.data(), 848);
    }
    if (count < 1) {
        ShowMessage(kWmbBadData);
        return false;
    }
    // A rate the document cannot work with (zero, negative, not a number) is refused
    // like the text imports' rates.
    if (!(rate >= kMinImportRate && rate < kMaxImportRate + 1)) {
        ShowMessage("Error: .WMB file sample rate problem!");
        return false;
    }
    if (count > kPirMaxSamples) {
        ShowMessage("Warning Number of samples in .WMB file trucated to 256k!", MessageKind::Warning);
        count = kPirMaxSamples;
    }
    std::vector<float> samples(static_cast<std::size_t>(count));
    if (!ReadExactly(in, samples.data(), samples.size() * sizeof(float)) ||
        !AllUsableSamples(samples.data(), samples.size())) {
        ShowMessage(kWmbBadData);
        return false;
    }

    // A measurement has at least one average, whatever the file says.
    record.Header = ImportHeader(static_cast<float>(rate / 1000.0), static_cast<int>(rate), kRecordImpulseResponse,
                                 std::max(averages, 1), 12);
    if (unit.find("[P") != std::string::npos || unit.find("Pres") != std::string::npos)
        record.Header.InputDevice = 1;
    record.Samples = std::move(samples);
    PadImportedSamples(record);
    record.Note = "Imported WinMLS file:\r\n" + path + "\r\n" + title + "\r\n" + comment + "\r\n" + unit + "\r\n";
    return true;
}

std::vector<std::string> ImportChannelItems(int channelCount) {
    if (channelCount <= 1)
        return {"Mono"};
    std::vector<std::string> items = {"0-Left", "1-Right"};
    for (int channel = 2; channel < channelCount; ++channel)
        items.push_back(std::to_string(channel));
    return items;
}

void CommitImport(RtaDocData& doc, const PirFileContents& record) {
    const std::size_t count = std::min(record.Samples.size(), static_cast<std::size_t>(kPirMaxSamples));
    std::copy_n(record.Samples.begin(), count, doc.Samples);
    std::fill(doc.Samples + count, doc.Samples + kPirMaxSamples, 0.0f);
    doc.Header = record.Header;
    doc.Header.NumSamples = static_cast<std::int32_t>(count);
    doc.Note = record.Note;
}

std::string ImportedDocumentPath(const std::string& filePath) {
    if (filePath.size() < 3)
        return "pir";
    return filePath.substr(0, filePath.size() - 3) + "pir";
}

std::string ImportedDocumentTitle(const std::string& documentPath) {
    const std::size_t slash = documentPath.rfind('/');
    return slash == std::string::npos ? documentPath : documentPath.substr(slash + 1);
}

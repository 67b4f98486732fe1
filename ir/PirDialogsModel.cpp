// ir/PirDialogsModel.cpp — field reading with the range messages, the analysis-parameter
// fields, the file-information text, note code-page conversion and the scaling expression.
#include "ir/PirDialogsModel.h"

#include "core/SettingsRecords.h"
#include "ui/EditChecks.h"
#include "ui/ExprEval.h"

#include <cctype>
#include <cstdio>

namespace {

// The new rate is an unsigned field: a minus sign makes the text no entry at all, while a
// number too large for any integer is still just out of range.
bool ReadUnsignedEdit(const std::string& text, int low, int high, unsigned* value, std::string* message) {
    // Parsing into a wider type lets the range check see the number as typed, before it is
    // narrowed to unsigned.
    long long parsed = 0;
    // With the limits 1000 to 200000, the entry -5 gets the not-an-integer message, while 500 gets
    // the range message.
    if (!ParseIntegerEdit(text, &parsed) || parsed < 0) {
        *message = kNotAnIntegerMessage;
        return false;
    }
    if (parsed < low || parsed > high) {
        *message = IntegerRangeMessage(low, high);
        return false;
    }
    *value = static_cast<unsigned>(parsed);
    return true;
}

}  // namespace

// The inverse of StorePirAnalParValues; a field added to one has to be added to the other, or OK
// would lose it. The FFT length is held as a list index here and as a length in the record, and
// GateWindow goes by the name FrWindow there.
PirAnalParValues LoadPirAnalParValues(const PirAnalysisSettings& s) {
    PirAnalParValues v;
    v.FftLengthIndex = GetPirFftLengthIndex(s.FftLength);
    v.GateWarning = s.GateWarning;
    v.GateWindow = s.FrWindow;
    v.EtcWindow = s.EtcWindow;
    v.SpectrumWindow = s.SpectrumWindow;
    v.Gate1 = s.Gate1;
    v.Gate2 = s.Gate2;
    v.PreDelay = s.PreDelay;
    return v;
}

void StorePirAnalParValues(const PirAnalParValues& v, PirAnalysisSettings& s) {
    // The list index becomes a length again; the other fields are copied unchanged.
    s.FftLength = GetPirFftLengthByIndex(v.FftLengthIndex);
    s.GateWarning = v.GateWarning;
    s.FrWindow = v.GateWindow;
    s.EtcWindow = v.EtcWindow;
    s.SpectrumWindow = v.SpectrumWindow;
    s.Gate1 = v.Gate1;
    s.Gate2 = v.Gate2;
    s.PreDelay = v.PreDelay;
}

// Returns the first refused field, with its message, or None. The ranges of the two gates do not
// overlap, so an accepted Gate1 is always shorter than Gate2 and the pair needs no check against
// each other.
PirAnalParField ReadPirAnalParEdits(const std::string& gate1, const std::string& gate2, const std::string& preDelay,
                                    PirAnalParValues* values, std::string* message) {
    double g1 = 0, g2 = 0, delay = 0;
    if (!ReadNumberEdit(gate1, 5, 60, &g1, message))
        return PirAnalParField::Gate1;
    if (!ReadNumberEdit(gate2, 70, 300, &g2, message))
        return PirAnalParField::Gate2;
    if (!ReadNumberEdit(preDelay, -5000, 5000, &delay, message))
        return PirAnalParField::PreDelay;
    // Reached only when all three entries are valid, so a refusal leaves the caller's values
    // untouched. The list and checkbox fields are left to the caller.
    values->Gate1 = static_cast<float>(g1);
    values->Gate2 = static_cast<float>(g2);
    values->PreDelay = static_cast<float>(delay);
    return PirAnalParField::None;
}

std::string PirInfoText(const std::string& title, const PirHeader& h) {
    // 24000 samples at 48000 Hz give 500 ms. A rate of 0 gives 0 ms instead of a division by zero.
    const float ms = h.SampleRate != 0 ? static_cast<float>(h.NumSamples) * 1000.0f / static_cast<float>(h.SampleRate) : 0.0f;
    char body[512];
    // Only InputDevice 1 prints the sensitivity, scaled by 1000 for the mV/Pa unit: 0.005 shows as
    // 5.0. Every other value is described as a voltage probe.
    if (h.InputDevice == 1)
        std::snprintf(body, sizeof body,
                      " Samplerate: %d Hz\n Length in samples: %d\n Length in ms: %.3f ms\n Input Device: Microphone\n"
                      " Sensitivity: %.1f mV/Pa",
                      h.SampleRate, h.NumSamples, static_cast<double>(ms), static_cast<double>(h.Sensitivity) * 1000.0);
    else
        std::snprintf(body, sizeof body,
                      " Samplerate: %d Hz\n Length in samples: %d\n Length in ms: %.3f ms\n Input Device: voltage probe",
                      h.SampleRate, h.NumSamples, static_cast<double>(ms));
    return "File: " + title + "\n\n" + body;
}

namespace {

// Code points of Windows-1252 bytes 0x80 .. 0x9F (0 where the code page has none).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Writes one to three bytes, enough for code points up to U+FFFF; the largest in the table above
// is U+2122. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; false (and one byte used) when it is not valid.
bool DecodeUtf8(const std::string& text, std::size_t& i, char32_t* c) {
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
    // fail the tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t value = 0;
    if (b < 0x80) {
        *c = b;
        ++i;
        return true;
    }
    // The high bits of the first byte tell how many continuation bytes follow, and the remaining
    // bits start the value. A continuation byte standing alone, 0x80 to 0xBF, matches none of the
    // patterns and is refused.
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        value = b & 0x07;
    } else {
        ++i;
        return false;
    }
    // The last byte of the sequence must lie inside the text. A sequence cut off at the end is
    // refused here, before any read past it.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses values written with more bytes than they need, values past U+10FFFF and surrogates.
    // C0 AF, for instance, decodes to 0x2F, below the 0x80 that a two-byte sequence must reach.
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    *c = value;
    return true;
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : b;  // unassigned bytes keep their value
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        // Every path of DecodeUtf8 moves i forward by at least one, so the loop ends; after a
        // failure exactly one byte was used, and it lies at i - 1.
        if (!DecodeUtf8(text, i, &c)) {
            out += text[i - 1];  // a stray byte is taken as Latin-1, i.e. kept
            continue;
        }
        // In these two ranges the Windows-1252 byte equals the code point, so no table is needed.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // Anything the table does not hold stays a question mark. U+20AC is found at k = 0 and
        // gives byte 0x80. The second condition takes U+0081 back to byte 0x81, so the unassigned
        // bytes that Cp1252ToUtf8 passes through survive the round trip.
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == static_cast<char32_t>(0x80 + k)))
                mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string& LastScalingExpression() {
    // Lives as long as the program and is shared by all callers through the reference. The first
    // dialog starts with "1", which leaves the amplitude unchanged.
    static std::string expression = "1";
    return expression;
}

bool EvaluateScalingExpression(const std::string& text, float* factor) {
    CExprEval evaluator;
    const double value = evaluator.Evaluate(text.c_str());
    *factor = static_cast<float>(value);
    // The factor has been written by now even if evaluation failed, so the caller must go by the
    // return value.
    return evaluator.Error == 0;
}

ResampleField ReadResampleEdits(const std::string& newRate, const std::string& antialiasing, unsigned* rate,
                                float* factor, std::string* message) {
    unsigned r = 0;
    double a = 0;
    // Both entries are checked into locals before either output is written, so a bad antialiasing
    // factor does not leave a new rate behind.
    if (!ReadUnsignedEdit(newRate, 1000, 200000, &r, message))
        return ResampleField::NewRate;
    if (!ReadNumberEdit(antialiasing, 0.5, 0.95, &a, message))
        return ResampleField::Antialiasing;
    *rate = r;
    *factor = static_cast<float>(a);
    return ResampleField::None;
}

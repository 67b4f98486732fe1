// core/DocExport.cpp — the table exports of the document's record, written in the C locale.
#include "core/DocExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <ostream>

namespace {

// Numbers go out with '.' whatever the user's locale; the CSV rule is applied on top.
class CNumericLocale {
public:
    // uselocale changes the locale of the calling thread only and hands back the one it replaces,
    // so other threads keep their own number format while an export runs.
    CNumericLocale() : previous_(uselocale(Locale())) {}
    ~CNumericLocale() { uselocale(previous_); }
    // A copy would restore the saved locale a second time, at the end of its own lifetime, so
    // copying is ruled out.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    static locale_t Locale() {
        // Created once on first use and shared by every later export; it is never freed, so no
        // destructor may release it.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }
    locale_t previous_;
};

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    const int length = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the length the full text would have had, or a negative number on failure.
    // The clamp turns 200 into the 159 characters really stored, and -1 into an empty string.
    return std::string(text, static_cast<std::size_t>(std::max(0, std::min(length, static_cast<int>(sizeof text) - 1))));
}

// Checked before anything is written, so a refused record leaves the stream untouched. The
// positive rate also protects the divisions in TimeOf and in the MLSSA period.
bool Exportable(const PirHeader& header, const float* samples) {
    return samples && header.NumSamples >= 1 && header.NumSamples <= kPirMaxSamples && header.SampleRate > 0;
}

void PutLine(std::ostream& out, const std::string& line) {
    out << line << "\r\n";
}

const char* KindLine(const PirHeader& header) {
    return header.RecordKind != kRecordSignal ? "Impulse reponse" : "Signal record";
}

double MilliVoltsPerPascal(const PirHeader& header) {
    return static_cast<double>(header.Sensitivity * 1000.0f);
}

double TimeOf(int index, const PirHeader& header) {
    return static_cast<double>(index) / static_cast<double>(header.SampleRate);
}

}  // namespace

bool WriteTextExport(std::ostream& out, const PirHeader& header, const float* samples) {
    if (!Exportable(header, samples))
        return false;
    // Has to stand before the first Format call and live until the return, since each "%f" and
    // "%E" takes its decimal point from the thread's locale.
    const CNumericLocale numbers;
    PutLine(out, KindLine(header));
    PutLine(out, Format("Numpoints = %d", header.NumSamples));
    PutLine(out, Format("SamplingRate = %d Hz", header.SampleRate));
    if (header.InputDevice == 1)
        PutLine(out, Format("Mic sensitivity = %f mV/Pa", MilliVoltsPerPascal(header)));
    PutLine(out, "Time(s)       Amplitude(V)");
    // Testing the stream on each pass ends the loop at the first failed write instead of
    // formatting the remaining samples for nothing.
    for (int i = 0; i < header.NumSamples && out; ++i)
        PutLine(out, Format("%E   %E", TimeOf(i, header), static_cast<double>(samples[i])));
    return out.good();
}

bool WriteCsvExport(std::ostream& out, const PirHeader& header, const float* samples,
                    void (*localiseLine)(std::string&)) {
    if (!Exportable(header, samples))
        return false;
    // localiseLine runs inside this scope too, so it receives numbers with '.' and would also see
    // the C locale if it asked for the current one.
    const CNumericLocale numbers;
    // Takes the line by value because localiseLine edits it in place.
    auto put = [&](std::string line) {
        if (localiseLine)
            localiseLine(line);
        PutLine(out, line);
    };
    PutLine(out, KindLine(header));
    put(Format("Numpoints,  %d", header.NumSamples));
    put(Format("SamplingRate(Hz), %d", header.SampleRate));
    if (header.InputDevice == 1)
        put(Format("Mic-sensitivity(mV/Pa), %f", MilliVoltsPerPascal(header)));
    put("Time(s), Amplitude(V)");
    for (int i = 0; i < header.NumSamples && out; ++i)
        put(Format("%E, %E", TimeOf(i, header), static_cast<double>(samples[i])));
    return out.good();
}

// The line order is what ImportMlssaText reads back: a 0, the period in milliseconds, the count,
// then one sample per line. At 48000 Hz the period prints as 0.020833, from which the importer
// recovers 48000.
bool WriteMlssaTextExport(std::ostream& out, const PirHeader& header, const float* samples) {
    if (!Exportable(header, samples))
        return false;
    const CNumericLocale numbers;
    const float periodMs = 1000.0f / static_cast<float>(header.SampleRate);
    PutLine(out, " 0");
    PutLine(out, Format(" %f", static_cast<double>(periodMs)));
    PutLine(out, Format(" %d", header.NumSamples));
    for (int i = 0; i < header.NumSamples && out; ++i)
        PutLine(out, Format(" %E", static_cast<double>(samples[i])));
    // ImportMlssaText takes the one line after the samples as the file info for its note, so this
    // line must come directly after them.
    PutLine(out, header.RecordKind != kRecordSignal ? " Impulse reponse (V/V)" : " Signal record (V)");
    if (header.InputDevice == 1)
        PutLine(out, Format("Mic sensitivity = %f mV/Pa", MilliVoltsPerPascal(header)));
    return out.good();
}

std::string ProposeExportName(const std::string& documentPath, const std::string& replacement,
                              const std::string& extension) {
    const std::string pir = ".pir";
    if (documentPath.find(pir) == std::string::npos)
        return documentPath + extension;
    std::string name;
    std::size_t from = 0;
    // The search resumes behind each match in the original path, never in the text built so far,
    // so a replacement that itself contains ".pir" cannot make the loop endless.
    for (std::size_t at = documentPath.find(pir); at != std::string::npos; at = documentPath.find(pir, from)) {
        name.append(documentPath, from, at - from);
        name += replacement;
        from = at + pir.size();
    }
    name.append(documentPath, from, std::string::npos);
    return name;
}

// The running peak is the first argument of std::max, so a sample that is not a number compares
// false and leaves the peak as it was.
float WavExportDivisor(const float* samples, int count) {
    if (!samples || count <= 0)
        return 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    if (peak == 0.0f)
        return 0.0f;
    // A quiet record keeps its level: a peak of 0.25 gives 1, while a peak of 4 gives 4 and brings
    // the loudest sample to full scale.
    return peak < 1.0f ? 1.0f : peak;
}

// With a divisor from WavExportDivisor the result stays within ±32760: 0.5 over 1 gives 16380, and
// -2 over 2 gives -32760.
std::int16_t WavExportPcm16(float x, float divisor) {
    // Rounded to the nearest step, halves away from zero, so that negative samples are not
    // pulled up by adding a half and truncating.
    const float value = std::round(x * 32760.0f / divisor);
    // Only a sample that is not a number (or a divisor of 0) can leave the 16-bit range.
    if (!(std::fabs(value) <= 32767.0f))
        return 0;
    return static_cast<std::int16_t>(value);
}

// steppedsine/TarviFileInfo.cpp — the record's summary.
#include "steppedsine/TarviFileInfo.h"

#include <cstdio>

namespace {

// Puts a record's fields into a multi-line summary, formatting the numbers one piece at a time and
// appending them under the title.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

std::string TarviFileInfoText(const std::string& title, const TarviData& record) {
    // A count outside 1 to kTarviArraySize would index past the frequencies, so both ends show as
    // 0.0; the count itself is still printed as stored.
    const bool hasPoints = record.count > 0 && record.count <= kTarviArraySize;
    const double start = hasPoints ? record.frequency[0] : 0.0;
    const double stop = hasPoints ? record.frequency[record.count - 1] : 0.0;
    // The title is joined directly and not through Format, whose 512-byte buffer would cut a long
    // one.
    std::string text = "File: " + title + "\n\n";
    text += Format("Start frequency: %.1f\n", start);
    text += Format("Stop  frequency: %.1f\n", stop);
    text += Format("Frequency increment: 1/%d octave\n", record.resolution);
    // The line is left open here because the smoothing may follow on it; the "\nNum channels" text
    // ends it.
    text += Format("Num frequency points: %d", record.count);
    if (record.smoothing != 0)
        text += Format(", smoothed: 1/%d octave", record.smoothing);
    text += Format("\nNum channels: %d\n", record.numChannels);
    const std::string sensitivity = Format("Microphone sensitivity: %.2f mV/Pa\n", record.micSensitivity * 1000.0);
    // Any position other than 1 and 2 reads as not used, and the sensitivity is then left out.
    if (record.micPosition == 1)
        text += "Microphone measures system input\n" + sensitivity;
    else if (record.micPosition == 2)
        text += "Microphone measures system output\n" + sensitivity;
    else
        text += "Microphone not used\n";
    if (record.frCompState == 1)
        text += "FR compensation applied\n";
    else if (record.frCompState == -1)
        text += "FR compensation unknown\n";
    else
        text += "FR compensation not applied\n";
    return text;
}

// ui/TextHelpers.cpp — image sizes and names, CSV localisation, clock times.
#include "ui/TextHelpers.h"

#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

// Small helpers for saving graph images, writing exports and computing clock times. For an image,
// SettleImageFileName fixes path and format, and ConfirmOverwrite guards an existing file.
// WriteExportFile passes CSV lines through LocalizeCsvLine. The only state kept between calls is
// the one set of image options.
ImageCopyOptions::ImageCopyOptions() : SizeIndex(0), AspectCode(32), AddFileNameAndDate(0), Destination(0) {}

// The static object lives until the program ends, so choices made through the pointer persist
// between calls; callers must not delete it.
ImageCopyOptions* GetImageCopyOptions() {
    static ImageCopyOptions options;
    return &options;
}

void GetImageSizeRect(int index, IntRect* rect, int aspectCode) {
    static const int wide[8][2] = {{500, 250}, {500, 250}, {600, 300}, {800, 400}, {1000, 500}, {1200, 600}, {1500, 750}, {2000, 1000}};
    static const int normal[8][2] = {{500, 333}, {500, 333}, {600, 400}, {800, 533}, {1000, 666}, {1200, 800}, {1500, 1000}, {2000, 1280}};
    // An index outside 1 to 7 falls back to row 0, which has the same size as row 1.
    const int row = index >= 1 && index <= 7 ? index : 0;
    const int(*table)[2] = aspectCode == 21 ? wide : normal;
    *rect = {0, 0, table[row][0], table[row][1]};
}

std::optional<ImageFileTarget> SettleImageFileName(const std::string& chosen, int filterIndex) {
    // Only this copy of the last four characters is lowercased; the path keeps its typed case.
    // "x.jpeg" is not recognised, so filter 3 makes it "x.jpeg.jpg".
    std::string tail = chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : chosen;
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == ".png")
        return ImageFileTarget{chosen, ImageFormat::Png};
    if (tail == ".bmp")
        return ImageFileTarget{chosen, ImageFormat::Bmp};
    if (tail == ".jpg")
        return ImageFileTarget{chosen, ImageFormat::Jpeg};
    if (tail == ".gif")
        return ImageFileTarget{chosen, ImageFormat::Gif};
    switch (filterIndex) {
    case 1: return ImageFileTarget{chosen + ".png", ImageFormat::Png};
    case 2: return ImageFileTarget{chosen + ".bmp", ImageFormat::Bmp};
    case 3: return ImageFileTarget{chosen + ".jpg", ImageFormat::Jpeg};
    case 4: return ImageFileTarget{chosen + ".gif", ImageFormat::Gif};
    default: ShowMessage("Bad file name extension!"); return std::nullopt;
    }
}

bool ConfirmOverwrite(const std::string& path) {
    std::error_code ec;
    // With the error code passed, a path that cannot be queried counts as absent instead of
    // throwing.
    if (!std::filesystem::exists(path, ec))
        return true;
    return AskYesNo(path + " already exists.\nDo you want to replace it?");
}

void LocalizeCsvLine(std::string& line) {
    if (GetDecimalSeparatorChar() != ',')
        return;
    // The order matters: "1.5,2.5" becomes "1.5;2.5" and then "1,5;2,5". Swapped, the new decimal
    // commas would turn into semicolons as well.
    std::replace(line.begin(), line.end(), ',', ';');
    std::replace(line.begin(), line.end(), '.', ',');
}

bool WriteExportFile(const std::string& path, const std::vector<std::string>& lines, bool csv) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    // Each line is copied because LocalizeCsvLine edits in place and the caller's lines must stay
    // unchanged.
    for (std::string line : lines) {
        if (csv)
            LocalizeCsvLine(line);
        out << line << "\r\n";
    }
    // Flushing before the test brings out errors of buffered writes, such as a full disk.
    return static_cast<bool>(out.flush());
}

void SecondsToHms(double seconds, int* hours, int* minutes, int* wholeSeconds) {
    // Whole seconds are split: 3725.9 gives 1 h, 2 min, 5 s.
    const int s = static_cast<int>(std::floor(seconds));
    *hours = s / 3600;
    *minutes = (s % 3600) / 60;
    *wholeSeconds = s % 60;
}

// Hundredths are cut, not rounded, so they stay below 100 and need no carry.
void SecondsToHmsHundredths(double seconds, int* hours, int* minutes, int* wholeSeconds, int* hundredths) {
    SecondsToHms(seconds, hours, minutes, wholeSeconds);
    *hundredths = static_cast<int>((seconds - std::floor(seconds)) * 100);
}

double HmsToSeconds(int hours, int minutes, double seconds) { return hours * 3600.0 + minutes * 60.0 + seconds; }

void AddTimeOfDay(std::time_t time, int* hours, int* minutes, int* seconds) {
    std::tm local{};
    localtime_r(&time, &local);
    const int totalSeconds = *seconds + local.tm_sec;
    *seconds = totalSeconds % 60;
    // 50 s plus 30 s leaves 20 and carries one minute here; 23 h plus 2 h ends at 1.
    const int totalMinutes = totalSeconds / 60 + *minutes + local.tm_min;
    *minutes = totalMinutes % 60;
    *hours = (totalMinutes / 60 + *hours + local.tm_hour) % 24;
}

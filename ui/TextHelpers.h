// ui/TextHelpers.h — graph-image options and sizes, image file names, CSV localisation and
// clock-time arithmetic shared by many windows.
#pragma once

#include "ui/PlotMapping.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Choices of the "Copy / Save Image with Extended Information" dialog (not stored).
struct ImageCopyOptions {
    ImageCopyOptions();
    int SizeIndex;    // 0 current screen size, 1 .. 7 "Smallest" .. "XXX Large"
    int AspectCode;   // 32 = 3 : 2, 21 = 2 : 1
    int AddFileNameAndDate;
    int Destination;  // 0 clipboard, 1 file, 2 file and clipboard
};
ImageCopyOptions* GetImageCopyOptions();

// Rows 1 .. 7 of the size table for the aspect code; any other index gives row 0.
void GetImageSizeRect(int index, IntRect* rect, int aspectCode);

// Image formats by the extensions a saved image may have.
enum class ImageFormat { Png, Bmp, Jpeg, Gif };

// The name an image is saved under: kept when it already ends in ".png", ".bmp", ".jpg"
// or ".gif" in any letter case, otherwise with the extension of the chosen filter entry
// (1 PNG, 2 BMP, 3 JPEG, 4 GIF) appended. Another filter index shows "Bad file name
// extension!" and gives no name.
struct ImageFileTarget {
    std::string path;
    ImageFormat format;
};
std::optional<ImageFileTarget> SettleImageFileName(const std::string& chosen, int filterIndex);
// Asks before an existing file is replaced; true when the file may be written.
bool ConfirmOverwrite(const std::string& path);

// With the decimal separator ',' every ',' becomes ';' and then every '.' a ','.
void LocalizeCsvLine(std::string& line);

// Writes the lines of a text or CSV export, each ended with "\r\n"; CSV lines are
// localised first. False when the file cannot be written.
bool WriteExportFile(const std::string& path, const std::vector<std::string>& lines, bool csv);

void SecondsToHms(double seconds, int* hours, int* minutes, int* wholeSeconds);
void SecondsToHmsHundredths(double seconds, int* hours, int* minutes, int* wholeSeconds, int* hundredths);
double HmsToSeconds(int hours, int minutes, double seconds);
// Adds the local clock time of `time` to elapsed hours, minutes and seconds, with carries
// and the hours modulo 24.
void AddTimeOfDay(std::time_t time, int* hours, int* minutes, int* seconds);

// spl/ThirdOct2ChData.h — one reading of the two-channel level meter: third-octave and
// wideband levels of both inputs in dBV, its `.VL3` file, and the process-wide overlay set.
#pragma once

#include <memory>
#include <string>
#include <vector>

constexpr int kThirdOctBands = 30;  // 20 Hz .. 16 kHz
extern const double kThirdOctCentres[kThirdOctBands];

class CThirdOct2ChData {
public:
    CThirdOct2ChData();

    // Refuses with a message and leaves the record as it was: a file that cannot be opened,
    // a wrong signature or version, a band count other than 30, a file shorter than its
    // header says, or values no meter writes.
    bool Load(const std::string& path);
    bool Save(const std::string& path);
    void CopyFrom(const CThirdOct2ChData& other) { *this = other; }

    int bandCount = kThirdOctBands;
    double bandFreq[kThirdOctBands];
    double leftLevel[kThirdOctBands] = {};
    double rightLevel[kThirdOctBands] = {};
    double leftLevelW = 0;
    double rightLevelW = 0;
    double intgTime = 1.0;  // 1 Slow, 0.125 Fast, 0.035 Impulse, else seconds
    int weightChar = 'A';
    int overlayColor = 0;
    int shown = 0;
    std::string fileName = "Untitled.VL3";
    std::string overlayName;
    std::string userInfo;
};

// The file's bytes; Save writes them and tests compare them.
std::string ThirdOct2ChFileBytes(const CThirdOct2ChData& record);

// The overlays drawn behind the live reading, in the order added.
std::vector<std::unique_ptr<CThirdOct2ChData>>& ThirdOct2ChOverlays();
// Appends a copy of the live record with the next colour and its file name as the name.
void AddThirdOct2ChOverlayFromCurrent(const CThirdOct2ChData& live);
// Appends the record of a file; a file that fails to load appends nothing.
bool LoadThirdOct2ChOverlay(const std::string& path);
void DeleteLastThirdOct2ChOverlay();
void DeleteAllThirdOct2ChOverlays();

// The time weighting as the reports name it: " Slow", " Fast", " Impulse" or " %.2f s".
std::string IntegrationTimeText(double intgTime);

// The lines of the text or CSV export (without line ends, CSV lines not yet localised).
std::vector<std::string> ThirdOct2ChExportLines(const CThirdOct2ChData& record, bool csv);
// Writes an export; "Can't create the file" when it cannot.
bool ExportThirdOct2Ch(const std::string& path, const CThirdOct2ChData& record, bool csv);

// The summary of the file-information dialog, lines ended with "\r\n".
std::string ThirdOct2ChInfoText(const CThirdOct2ChData& record);

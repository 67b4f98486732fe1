// spl/ThirdOctTimeRecData.h — the third-octave time recorder's snapshots: one record of
// wideband level, loudness, 30 band levels and 240 specific-loudness values, and the set that
// keeps the last 25 .. 100 of them in a ring, with its `.otr` file and text exports.
#pragma once

#include "spl/Loudness.h"
#include "spl/ThirdOct2ChData.h"

#include <cstdint>
#include <string>
#include <vector>

struct CThirdOctTimeRecord {
    double widebandLevel = 0;
    double loudness = 0;
    double bandLevel[kThirdOctBands];
    double specificLoudness[kSpecificLoudnessValues] = {};

    CThirdOctTimeRecord();
    // Loudness of the bands 25 Hz .. 12.5 kHz with its specific loudness.
    void ComputeLoudness(int diffuseField);
};

class CThirdOctTimeRecData {
public:
    static constexpr int kMaxRecords = 100;

    CThirdOctTimeRecData();

    // n < 2 is ignored; else keeps min(n, 100) and empties the set.
    void SetRecordsToKeep(int n);
    void AddRecord(const CThirdOctTimeRecord& record);
    // The i-th record in time order, 0 the oldest; a fresh record where none was taken yet.
    const CThirdOctTimeRecord& GetOrderedRecord(int i) const;

    int RecordCount() const { return recordCount_; }
    int RecordsToKeep() const { return recordsToKeep_; }
    int RingPosition() const { return ringPosition_; }

    // Refuses with a message and leaves the set as it was: a file that cannot be opened, a
    // wrong signature or version, counts the ring cannot hold, a file shorter than its header
    // says, or values no recorder writes.
    bool Load(const std::string& path);
    bool Save(const std::string& path);
    bool ExportText(const std::string& path, bool loudness) const;
    bool ExportCsv(const std::string& path, bool loudness) const;
    // The export's lines (without line ends, CSV lines not yet localised).
    std::vector<std::string> ExportLines(bool csv, bool loudness) const;
    std::string FileBytes() const;

    std::int32_t reservedPair[2] = {0, 0};
    float recordInterval = 0.1f;  // s
    float timeConstant = 0.1f;    // s
    int weightLetter = 'A';
    int reservedFlag = 1;
    int bandCount = kThirdOctBands;
    float bandFreq[kThirdOctBands];
    std::string filePath = "Untitled.otr";
    std::string infoText;

private:
    int recordCount_ = 0;
    int recordsToKeep_ = 50;
    int ringPosition_ = 0;
    std::vector<CThirdOctTimeRecord> slots_;
    CThirdOctTimeRecord fresh_;
};

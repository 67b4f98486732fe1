// steppedsine/VoltageSweepRecords.h — the results of the measurements that step a voltage or a
// frequency: distortion and displacement against voltage, distortion against level,
// linearity, and the distortion-limited level search. Each is a plain fixed-size record of
// at most 201 points with its appends, its cursor rule, its binary file, its text and CSV
// exports and its information text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSweepMaxPoints = 201;

struct DisplacementData {
    std::string path = "untitled.vdx";
    std::string name;
    float reserved = 0;  // stored in the file, set by no measurement
    float f1 = 0;        // the sine, and the lower tone of the two-tone signal
    float f2 = 0;        // the upper tone (8.5 f1)
    std::int32_t displacementMeasured = 1;
    std::int32_t imdMeasured = 1;
    std::int32_t count = 0;
    std::int32_t d2Count = 0;  // a harmonic above half the rate is not measured, so these
    std::int32_t d3Count = 0;  // may lag behind count, and d3Count never exceeds d2Count
    std::int32_t cursor = 0;
    float voltage[kSweepMaxPoints] = {};       // V rms
    float displacement[kSweepMaxPoints] = {};  // mm peak
    float thd[kSweepMaxPoints] = {};           // %
    float d2[kSweepMaxPoints] = {};            // %
    float d3[kSweepMaxPoints] = {};            // %
    float md2[kSweepMaxPoints] = {};           // %
    float md3[kSweepMaxPoints] = {};           // %

    // All return false, changing nothing, when refused: an append at 201 points, a store to
    // the newest point while there is none.
    bool AddVoltage(float v);
    bool SetThd(float value);
    bool SetDisplacement(float value);
    bool SetMd2(float value);
    bool SetMd3(float value);
    bool AddD2(float value);
    bool AddD3(float value);
    // The new cursor, or -1 (cursor unchanged); see SweepCursorAtVoltage.
    int SetCursorAtVoltage(float v);

    bool WriteVdx(const std::string& file);
    bool ReadVdx(const std::string& file);
    bool ExportText(const std::string& file) const;
    bool ExportCsv(const std::string& file) const;
    void ShowInfo() const;
};

// Distortion against level; `mode` 0 THD, 1 DIN, 2 SMPTE, 3 CCIF 13+14 kHz, 4 CCIF 19+20 kHz.
struct DistortionTarviData {
    std::int32_t mode = 0;
    std::string path = "untitled.vsd";
    std::string name;
    std::int32_t visible = 1;
    std::int32_t colorIndex = 0;
    float f0 = 0;
    float f1 = 0;
    float f2 = 0;
    float reserved = 0;
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    float setVoltage[kSweepMaxPoints] = {};       // V rms
    float measuredVoltage[kSweepMaxPoints] = {};  // V rms
    float distortion[kSweepMaxPoints] = {};       // %

    bool AddPoint(float set, float measured, float distortionPercent);
    int SetCursorAtVoltage(float v);  // on the set voltages

    bool WriteVsd(const std::string& file);
    bool ReadVsd(const std::string& file);
    // `responseOnX`: the measured voltage is the first column instead of the set one.
    bool ExportText(const std::string& file, bool responseOnX) const;
    bool ExportCsv(const std::string& file, bool responseOnX) const;
    void ShowInfo() const;
};

struct LinearityTarviData {
    std::string path = "untitled.vsl";
    std::string name;
    std::int32_t visible = 1;
    std::int32_t colorIndex = 0;
    float frequency = 0;
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    float response[kSweepMaxPoints] = {};    // Y, V rms
    float excitation[kSweepMaxPoints] = {};  // X, V rms

    bool AddPoint(float excitationVolts, float responseVolts);
    int SetCursorAtVoltage(float v);  // on the measured excitation

    bool WriteVsl(const std::string& file);
    bool ReadVsl(const std::string& file);
    bool ExportText(const std::string& file) const;
    bool ExportCsv(const std::string& file) const;
    void ShowInfo() const;
};

struct SplDistLimitData {
    std::string path = "untitled.spm";
    std::string name;
    std::int32_t visible = 1;
    std::int32_t colorIndex = 0;
    std::int32_t count = 0;  // highest stored frequency index + 1
    std::int32_t cursor = 0;
    std::int32_t excitationMeasured = 0;
    float thdLimit = 10;   // %
    float levelStep = 0;   // dB
    std::int32_t plannedCount = 0;  // frequencies of the run; not stored in files
    float frequency[kSweepMaxPoints] = {};   // Hz
    float level[kSweepMaxPoints] = {};       // dB SPL or dBV
    float excitation[kSweepMaxPoints] = {};  // dBV
    float thd[kSweepMaxPoints] = {};         // %

    // Stores one frequency's result under its index; refused at or beyond plannedCount.
    bool StorePoint(int index, float f, float levelDb, float thdPercent, float excitationDb);
    // The first point at or above f becomes the cursor; without one the cursor stays and its
    // value is returned.
    int SetCursorAtFrequency(float f);

    bool WriteSpm(const std::string& file);
    bool ReadSpm(const std::string& file);
    bool ExportText(const std::string& file) const;
    bool ExportCsv(const std::string& file) const;
    void ShowInfo() const;
};

// The cursor rule of the voltage graphs over `values` (ascending as measured): below the
// first point 0; between the first two the nearer, the second on a tie; from the second on
// the first point at or above v; -1 above every point or without points.
int SweepCursorAtVoltage(const float* values, int count, float v);

// The process-wide current records and the overlays of the three that have them.
DisplacementData& GetDisplacementData();
DistortionTarviData& GetDistortionTarviData();
LinearityTarviData& GetLinearityTarviData();
SplDistLimitData& GetSplDistLimitData();
std::vector<DistortionTarviData>& GetDistortionOverlays();
std::vector<LinearityTarviData>& GetLinearityOverlays();
std::vector<SplDistLimitData>& GetSplDistLimitOverlays();

// room/StiReports.h — the fixed-pitch text reports of the STI, STIPA, STITEL and RASTI
// windows and the texts shown instead when a response cannot be rated; CR LF line ends.
#pragma once

#include <string>

class CRastiCalc;
class CStiCalc;
class CStiCalcBase;
class CStipaCalc;
class CStitelCalc;

// What the report says about the corrections of its last computation, and the levels
// they used (the process-wide arrays at the time).
struct StiReportCorrections {
    bool masking = false;
    bool noise = false;
    const float* speechLevel = nullptr;  // 7 values
    const float* snr = nullptr;          // 7 values
};

std::string StiReportText(const CStiCalc& calc, const StiReportCorrections& corrections, bool femaleFlag);
std::string StipaReportText(const CStipaCalc& calc, const StiReportCorrections& corrections);
std::string StitelReportText(const CStitelCalc& calc, const StiReportCorrections& corrections, bool femaleFlag);
std::string RastiReportText(const CRastiCalc& calc, bool noiseApplied);

// The text shown in place of a report, or empty when the response can be rated.
std::string StiErrorText(const CStiCalcBase& calc);
std::string RastiErrorText(const CRastiCalc& calc);

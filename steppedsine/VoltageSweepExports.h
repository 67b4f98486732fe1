// steppedsine/VoltageSweepExports.h — the tab-separated text and the CSV exports of the sweep
// records, and their information texts. Numbers are written in the "C" locale and every line
// ends in CR LF; a CSV line is localised with the decimal separator (',' turns its commas
// into semicolons, then its points into commas).
#pragma once

#include "steppedsine/VoltageSweepRecords.h"

#include <string>

std::string DisplacementExportText(const DisplacementData& r, bool csv, int decimalSeparator);
// `responseOnX`: the measured voltage is the first column instead of the set one.
std::string DistortionExportText(const DistortionTarviData& r, bool responseOnX, bool csv, int decimalSeparator);
std::string LinearityExportText(const LinearityTarviData& r, bool csv, int decimalSeparator);
std::string SplDistLimitExportText(const SplDistLimitData& r, bool csv, int decimalSeparator);

// What the mode measured, as the exports and the information box name it; empty for an
// unknown mode.
std::string DistortionModeText(const DistortionTarviData& r);

std::string DisplacementInfoText(const DisplacementData& r);
std::string DistortionInfoText(const DistortionTarviData& r);
std::string LinearityInfoText(const LinearityTarviData& r);
std::string SplDistLimitInfoText(const SplDistLimitData& r);

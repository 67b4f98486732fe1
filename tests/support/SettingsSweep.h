// tests/support/SettingsSweep.h — a program's settings file in the seeded damage sweep:
// whatever the file holds, the load never fails, every value loaded lies in its binding's
// table, and a value the load did not take is back at its start value.
#pragma once

#include "core/SettingBinding.h"
#include "platform/SettingsStore.h"
#include "support/MutationHarness.h"

#include <functional>
#include <string>
#include <vector>

struct SettingsSweep {
    std::string name;
    std::function<std::vector<SettingBinding>()> bindings;
    // Loads a whole file as the program does (the device choice given, not probed: a probe
    // for every damaged copy would make the sweep crawl).
    std::function<void(const SettingsStore&)> load;
    // Names whose value the load derives or fixes itself after reading; their own tests
    // judge them, the sweep only checks they stay in their tables.
    std::vector<std::string> derivedNames;
};

// The value a numeric binding's field holds now (0 for a text).
double SettingFieldValue(const SettingBinding& binding);

// A file with only the values that have a table (they size buffers and index tables
// further on), at their current values, so that most damage lands on one of them.
std::string TableBoundSeed(const std::vector<SettingBinding>& bindings);

// The row of the sweep: each read first loads `start` (the records at their start values),
// remembers every field, loads the damaged copy and judges the fields against the copy.
ReaderCase SettingsSweepRow(const SettingsSweep& sweep, const SettingsStore& start, std::vector<std::string> seeds);

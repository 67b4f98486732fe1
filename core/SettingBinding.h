// core/SettingBinding.h — one persisted settings field: where it is stored, of which kind,
// and which stored values the load may take.
#pragma once

#include <span>
#include <string>
#include <vector>

class SettingsStore;

struct SettingBinding {
    enum class Kind { Int, Float, Double, Text, IntAsFloat };
    const char* section = "";
    const char* name = "";
    Kind kind = Kind::Int;
    void* field = nullptr; // int*, float*, double* or std::string*, by kind

    // The table a stored number must lie in: an inclusive range and, for an int, the list
    // of values it must be one of (empty: any value of the range). Floats and doubles must
    // also be finite. Without a table every finite value is taken.
    double low = -1e308;
    double high = 1e308;
    std::span<const int> oneOf;

    static SettingBinding Int(const char* section, const char* name, int* field) {
        return Make(section, name, Kind::Int, field);
    }
    static SettingBinding Float(const char* section, const char* name, float* field) {
        return Make(section, name, Kind::Float, field);
    }
    static SettingBinding Double(const char* section, const char* name, double* field) {
        return Make(section, name, Kind::Double, field);
    }
    static SettingBinding Text(const char* section, const char* name, std::string* field) {
        return Make(section, name, Kind::Text, field);
    }
    // An int field stored as a 4-byte float and truncated back on load.
    static SettingBinding IntAsFloat(const char* section, const char* name, int* field) {
        return Make(section, name, Kind::IntAsFloat, field);
    }

    // The same binding with a table: a range, or a list of values (`values` must outlive
    // the binding; the program's tables are static).
    SettingBinding Within(double lowest, double highest) const {
        SettingBinding b = *this;
        b.low = lowest;
        b.high = highest;
        return b;
    }
    SettingBinding OneOf(std::span<const int> values) const {
        SettingBinding b = *this;
        b.oneOf = values;
        return b;
    }

private:
    static SettingBinding Make(const char* section, const char* name, Kind kind, void* field) {
        SettingBinding b;
        b.section = section;
        b.name = name;
        b.kind = kind;
        b.field = field;
        return b;
    }
};

// Whether a number read for the binding lies in its table (texts always do).
bool SettingValueAllowed(const SettingBinding& binding, double value);

// Each read takes the field's current value as its default, so a missing value, a binary
// value of the wrong size, or a value outside the binding's table leaves the start value
// in place. A stored value sizes buffers and indexes tables further on: a damaged or
// hand-edited file must stop here, not there.
void LoadBindings(const SettingsStore& store, const std::vector<SettingBinding>& bindings);
// Writes every binding, changed or not.
void SaveBindings(SettingsStore& store, const std::vector<SettingBinding>& bindings);

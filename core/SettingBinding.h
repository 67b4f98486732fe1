// core/SettingBinding.h — one persisted settings field: where it is stored and of which kind.
#pragma once

#include <string>
#include <vector>

class SettingsStore;

struct SettingBinding {
    enum class Kind { Int, Float, Double, Text, IntAsFloat };
    const char* section;
    const char* name;
    Kind kind;
    void* field; // int*, float*, double* or std::string*, by kind

    static SettingBinding Int(const char* section, const char* name, int* field) {
        return {section, name, Kind::Int, field};
    }
    static SettingBinding Float(const char* section, const char* name, float* field) {
        return {section, name, Kind::Float, field};
    }
    static SettingBinding Double(const char* section, const char* name, double* field) {
        return {section, name, Kind::Double, field};
    }
    static SettingBinding Text(const char* section, const char* name, std::string* field) {
        return {section, name, Kind::Text, field};
    }
    // An int field stored as a 4-byte float and truncated back on load.
    static SettingBinding IntAsFloat(const char* section, const char* name, int* field) {
        return {section, name, Kind::IntAsFloat, field};
    }
};

// Each read takes the field's current value as its default, so a missing value or a
// binary value of the wrong size leaves the start value in place.
void LoadBindings(const SettingsStore& store, const std::vector<SettingBinding>& bindings);
// Writes every binding, changed or not.
void SaveBindings(SettingsStore& store, const std::vector<SettingBinding>& bindings);

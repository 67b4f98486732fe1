// platform/SettingsStore.h — the per-user settings file of one program, with the profile
// functions of integers, strings and binary values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

// A text file of sections and typed values, e.g.
//   [Devices]
//   "PcmFormat" = int 2
//   "LineInFSmV" = bin 00 00 7a 44   ; float 1000
//   "MicCompPath" = str "/home/me/mic.txt"
// Sections and value names compare case-insensitively and keep the case they were
// written with. A missing or damaged file never fails: each unreadable line is skipped,
// so its value falls back to the caller's default.
class SettingsStore {
public:
    using Binary = std::vector<std::uint8_t>;
    using Value = std::variant<std::int32_t, std::string, Binary>;

    SettingsStore() = default;
    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

    // $XDG_CONFIG_HOME/<folder>/<program>.reg, with ~/.config when the variable is unset or empty.
    static std::filesystem::path DefaultPath(const std::string& folder, const std::string& program);

    const std::filesystem::path& File() const { return file_; }
    void SetFile(std::filesystem::path file) { file_ = std::move(file); }

    // Replaces the content with the file's. Returns false when the file is missing or
    // unreadable (the store is then empty); damaged lines are skipped silently. Temporaries
    // of saves that were killed halfway are removed.
    bool Load();
    // Writes the whole store through a temporary file renamed over the old one.
    bool Save() const;

    // Parses and prints the file text; exposed for tests.
    void Parse(const std::string& text);
    std::string Print() const;

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = "") const;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    // False when the value is missing or not binary.
    bool GetProfileBinary(const std::string& section, const std::string& entry, Binary& data) const;
    bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data, std::size_t size);

    // Floats and doubles are binary values of exactly 4 and 8 bytes, little-endian IEEE 754;
    // a value of any other size or kind yields the default.
    float GetProfileFloat(const std::string& section, const std::string& entry, float defaultValue) const;
    bool WriteProfileFloat(const std::string& section, const std::string& entry, float value);
    double GetProfileDouble(const std::string& section, const std::string& entry, double defaultValue) const;
    bool WriteProfileDouble(const std::string& section, const std::string& entry, double value);

    const Value* Find(const std::string& section, const std::string& entry) const;
    bool Contains(const std::string& section, const std::string& entry) const { return Find(section, entry) != nullptr; }
    void RemoveSection(const std::string& section);
    std::size_t ValueCount() const;
    void Clear() {
        sections_.clear();
        sectionOrder_.clear();
    }

private:
    struct Entry {
        std::string name;
        Value value;
    };
    struct Section {
        std::string name;
        std::map<std::string, Entry> entries;  // keyed by lower-case name
        std::vector<std::string> order;        // lower-case names in first-written order
    };

    void Put(const std::string& section, const std::string& entry, Value value);

    std::filesystem::path file_;
    std::map<std::string, Section> sections_;  // keyed by lower-case name
    std::vector<std::string> sectionOrder_;
};

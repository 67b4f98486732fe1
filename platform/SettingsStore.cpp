// platform/SettingsStore.cpp — parsing, printing and typed access of the settings file.
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Makes the key under which sections and entries are stored, so "Gain" and "GAIN" meet in one
// place. The lambda takes unsigned char because tolower is undefined for a negative char.
std::string Lower(const std::string& text) {
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The inverse of Unquote: whatever this escapes, Unquote turns back into the same bytes. Line
// breaks must be escaped because the file is parsed line by line.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Other control bytes become \x and two hex digits, so byte 1 is written \x01. Since c
            // is unsigned, bytes from 0x80 up do not count as below 0x20 and pass through
            // unchanged, which keeps UTF-8 text readable.
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Reads a quoted text at `pos`; leaves `pos` after the closing quote.
bool Unquote(const std::string& line, std::size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash that ends the line has nothing to escape.
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'x': {
            // Both digits must lie within the line before they are read. Exactly two are taken, so
            // \x414 is the letter A followed by a 4.
            if (pos + 2 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[pos + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(line[pos + 2])))
                return false;
            text += static_cast<char>(std::strtol(line.substr(pos + 1, 2).c_str(), nullptr, 16));
            // Leaves `pos` on the second digit; the loop's own step then moves past it.
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

void SkipSpaces(const std::string& line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
}

// Takes `pos` by value, so the caller's position does not move over the spaces skipped here.
bool RestIsComment(const std::string& line, std::size_t pos) {
    SkipSpaces(line, pos);
    return pos >= line.size() || line[pos] == ';';
}

// Reads the kind and then the value after the '='. `value` is assigned only once the whole line
// has proved good, so trailing rubbish refuses the line instead of giving half a value.
bool ParseValue(const std::string& line, std::size_t pos, SettingsStore::Value& value) {
    SkipSpaces(line, pos);
    const std::string kind = line.substr(pos, 3);
    pos += 3;
    // The kind must end after its three letters: "integer 5" starts with "int" but is refused at
    // the 'e'.
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        return false;
    SkipSpaces(line, pos);
    if (kind == "int") {
        const char* begin = line.c_str() + pos;
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(begin, &end, 10);
        // No digits leaves `end` at `begin`, and errno reports a number too large even for long
        // long. The range check catches the rest: 3000000000 converts well but does not fit 32
        // bits, and is refused rather than cut.
        if (end == begin || errno != 0 || number < INT32_MIN || number > INT32_MAX)
            return false;
        if (!RestIsComment(line, static_cast<std::size_t>(end - line.c_str())))
            return false;
        value = static_cast<std::int32_t>(number);
        return true;
    }
    if (kind == "str") {
        std::string text;
        if (!Unquote(line, pos, text) || !RestIsComment(line, pos))
            return false;
        value = std::move(text);
        return true;
    }
    if (kind == "bin") {
        SettingsStore::Binary bytes;
        // A "bin" with nothing behind it ends the loop at once and is a valid empty value, which
        // is also how Print writes one.
        while (!RestIsComment(line, pos)) {
            SkipSpaces(line, pos);
            if (pos + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[pos])) ||
                !std::isxdigit(static_cast<unsigned char>(line[pos + 1])))
                return false;
            bytes.push_back(static_cast<std::uint8_t>(std::strtol(line.substr(pos, 2).c_str(), nullptr, 16)));
            pos += 2;
            // Each byte must stand apart: "7a 44" is two bytes, while "7a44" is refused after the
            // first pair.
            if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ';')
                return false;
        }
        value = std::move(bytes);
        return true;
    }
    return false;
}

// Reads a number stored as raw bytes. The size is checked before the copy, so a float entry of 4
// bytes is not taken for a double of 8; `out` is untouched when this returns false.
template <typename T>
bool ReadExact(const SettingsStore& store, const std::string& section, const std::string& entry, T& out) {
    SettingsStore::Binary data;
    if (!store.GetProfileBinary(section, entry, data) || data.size() != sizeof(T))
        return false;
    static_assert(std::endian::native == std::endian::little, "settings hold little-endian values");
    std::memcpy(&out, data.data(), sizeof(T));
    return true;
}

}  // namespace

// An empty variable counts as unset. With neither variable set the path is relative, and so
// depends on the current folder.
std::filesystem::path SettingsStore::DefaultPath(const std::string& folder, const std::string& program) {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = ".config";
    return base / folder / (program + ".reg");
}

// The store is emptied before the file is opened, so a failed load leaves no old values behind. An
// empty file still loads, as a store without values.
bool SettingsStore::Load() {
    Clear();
    // A program killed while it saved left its temporary beside the file; it is read at start.
    RemoveStaleTemporaries(file_);
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    Parse(text.str());
    return true;
}

// The text is printed in full before any file is touched. The writer reports the stream's state,
// so that a failed write is returned as a failure.
bool SettingsStore::Save() const {
    const std::string text = Print();
    return WriteFileAtomically(file_, [&](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return out.good();
    });
}

// Replaces the whole content. Comments and refused lines are not kept, so a Save after this writes
// the file without them.
void SettingsStore::Parse(const std::string& text) {
    Clear();
    std::string currentSection;
    bool inSection = false;
    std::istringstream in(text);
    TextLineReader lines(in);
    std::string line;
    while (lines.Next(line)) {
        std::size_t pos = 0;
        SkipSpaces(line, pos);
        if (pos >= line.size() || line[pos] == ';' || line[pos] == '#')
            continue;
        if (line[pos] == '[') {
            const std::size_t close = line.rfind(']');
            // A header with no closing bracket or an empty name turns `inSection` off. The entries
            // below it are then skipped up to the next good header, instead of landing in the
            // section before.
            inSection = close != std::string::npos && close > pos + 1;
            if (inSection)
                currentSection = line.substr(pos + 1, close - pos - 1);
            continue;
        }
        if (!inSection)
            continue;
        std::string name;
        if (!Unquote(line, pos, name))
            continue;
        SkipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != '=')
            continue;
        Value value;
        // Put runs only for a value that parsed. When a name occurs twice, the later good line
        // wins, and a damaged one leaves the earlier value standing.
        if (ParseValue(line, pos + 1, value))
            Put(currentSection, name, std::move(value));
    }
}

// Follows the order lists, not the maps, so sections and entries come out in the order they were
// first written rather than alphabetically.
std::string SettingsStore::Print() const {
    std::ostringstream out;
    out << "; Settings of one program. Each value keeps its kind: int, str (quoted text) or bin (bytes).\n";
    for (const std::string& sectionKey : sectionOrder_) {
        // Every key in an order list must be in its map too, since at() throws for a missing one.
        const Section& section = sections_.at(sectionKey);
        out << "\n[" << section.name << "]\n";
        for (const std::string& key : section.order) {
            const Entry& entry = section.entries.at(key);
            out << Quote(entry.name) << " = ";
            if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
                out << "int " << *number;
            } else if (const auto* text = std::get_if<std::string>(&entry.value)) {
                out << "str " << Quote(*text);
            } else {
                const Binary& bytes = std::get<Binary>(entry.value);
                out << "bin";
                char hex[4];
                for (std::uint8_t byte : bytes) {
                    std::snprintf(hex, sizeof hex, " %02x", byte);
                    out << hex;
                }
                // A reader's aid only: the bytes are the value.
                char note[64] = "";
                // The bytes 00 00 7a 44, for example, get the note "float 1000". The note starts
                // with ';', where ParseValue stops reading, so it never becomes part of the value.
                // It goes by size alone, so any 4 or 8 bytes get one.
                if (bytes.size() == 4) {
                    float f;
                    std::memcpy(&f, bytes.data(), 4);
                    std::snprintf(note, sizeof note, "   ; float %.9g", f);
                } else if (bytes.size() == 8) {
                    double d;
                    std::memcpy(&d, bytes.data(), 8);
                    std::snprintf(note, sizeof note, "   ; double %.17g", d);
                }
                out << note;
            }
            out << '\n';
        }
    }
    return out.str();
}

// The one place that adds entries, keeping maps and order lists in step. Writing "GAIN" over an
// existing "Gain" replaces the value, even with one of another kind, but keeps the first spelling
// and place.
void SettingsStore::Put(const std::string& sectionName, const std::string& entryName, Value value) {
    const std::string sectionKey = Lower(sectionName);
    auto [sectionIt, newSection] = sections_.try_emplace(sectionKey);
    if (newSection) {
        sectionIt->second.name = sectionName;
        sectionOrder_.push_back(sectionKey);
    }
    Section& section = sectionIt->second;
    const std::string key = Lower(entryName);
    auto [entryIt, newEntry] = section.entries.try_emplace(key);
    if (newEntry) {
        entryIt->second.name = entryName;
        section.order.push_back(key);
    }
    entryIt->second.value = std::move(value);
}

// The pointer leads into the store itself: a later Put of the same entry changes what it shows,
// and removing the section, Clear or Load leaves it dangling.
const SettingsStore::Value* SettingsStore::Find(const std::string& sectionName, const std::string& entryName) const {
    auto sectionIt = sections_.find(Lower(sectionName));
    if (sectionIt == sections_.end())
        return nullptr;
    auto entryIt = sectionIt->second.entries.find(Lower(entryName));
    return entryIt == sectionIt->second.entries.end() ? nullptr : &entryIt->second.value;
}

void SettingsStore::RemoveSection(const std::string& sectionName) {
    const std::string key = Lower(sectionName);
    // The order list is touched only when the map held the section, so find cannot miss and an
    // unknown name does nothing.
    if (sections_.erase(key))
        sectionOrder_.erase(std::find(sectionOrder_.begin(), sectionOrder_.end(), key));
}

std::size_t SettingsStore::ValueCount() const {
    std::size_t count = 0;
    for (const auto& [key, section] : sections_)
        count += section.entries.size();
    return count;
}

// Kinds are not converted: an entry stored as str "5" yields the default here, just as a missing
// one does.
int SettingsStore::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
    const Value* value = Find(section, entry);
    const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
    return number ? *number : defaultValue;
}

// Changes the store in memory only; the file follows at the next Save. The other write functions
// work the same way.
bool SettingsStore::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    Put(section, entry, static_cast<std::int32_t>(value));
    return true;
}

std::string SettingsStore::GetProfileString(const std::string& section, const std::string& entry,
                                            const std::string& defaultValue) const {
    const Value* value = Find(section, entry);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : defaultValue;
}

bool SettingsStore::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
    Put(section, entry, value);
    return true;
}

// `data` keeps its former content when this returns false.
bool SettingsStore::GetProfileBinary(const std::string& section, const std::string& entry, Binary& data) const {
    const Value* value = Find(section, entry);
    const auto* bytes = value ? std::get_if<Binary>(value) : nullptr;
    if (!bytes)
        return false;
    data = *bytes;
    return true;
}

// Copies `size` bytes out of `data`, so the caller's buffer may go afterwards. A size of 0 stores
// an empty value.
bool SettingsStore::WriteProfileBinary(const std::string& section, const std::string& entry, const void* data,
                                       std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Put(section, entry, Binary(bytes, bytes + size));
    return true;
}

float SettingsStore::GetProfileFloat(const std::string& section, const std::string& entry, float defaultValue) const {
    // Left unset on purpose, as it is read only after ReadExact has filled it.
    float value;
    return ReadExact(*this, section, entry, value) ? value : defaultValue;
}

// Stores the float's bytes as they lie in memory, so every bit comes back unchanged, which decimal
// text might not ensure.
bool SettingsStore::WriteProfileFloat(const std::string& section, const std::string& entry, float value) {
    return WriteProfileBinary(section, entry, &value, sizeof value);
}

double SettingsStore::GetProfileDouble(const std::string& section, const std::string& entry, double defaultValue) const {
    double value;
    return ReadExact(*this, section, entry, value) ? value : defaultValue;
}

bool SettingsStore::WriteProfileDouble(const std::string& section, const std::string& entry, double value) {
    return WriteProfileBinary(section, entry, &value, sizeof value);
}

// ui/SaveFileName.cpp — the final name of a save dialog's answer.
#include "ui/SaveFileName.h"

#include <algorithm>
#include <cctype>

namespace {

// Strips spaces and tabs at both ends. Blank text has to return early, because substr throws when
// its start is npos.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty fields are kept, so a text without the separator gives one part. FilterExtensions relies
// on this, since it tells descriptions from patterns by their position alone.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of UTF-8 text can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The dot is part of the comparison, so "a.TXT" ends in "txt" but "mytxt" does not.
bool EndsInExtension(const std::string& fileName, const std::string& extension) {
    const std::string tail = "." + Lower(extension);
    return fileName.size() >= tail.size() && Lower(fileName.substr(fileName.size() - tail.size())) == tail;
}

}  // namespace

std::vector<std::string> FilterExtensions(const std::string& filter) {
    std::vector<std::string> extensions;
    const std::vector<std::string> fields = Split(filter, '|');
    for (std::size_t i = 1; i < fields.size(); i += 2)
        for (const std::string& entry : Split(fields[i], ';')) {
            const std::string pattern = Trimmed(entry);
            if (pattern == "*" || pattern == "*.*") {
                extensions.push_back("*");
                continue;
            }
            if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
                continue;
            const std::string extension = pattern.substr(2);
            // A pattern such as "*.t?t" is dropped, as its wildcard could be neither compared
            // literally nor appended to a name.
            if (extension.find_first_of("*?") == std::string::npos)
                extensions.push_back(extension);
        }
    return extensions;
}

std::string FirstFilterExtension(const std::string& filter) {
    for (const std::string& extension : FilterExtensions(filter))
        if (extension != "*")
            return extension;
    return {};
}

std::string SavedFileName(const std::string& chosen, const std::string& defaultExtension, const std::string& filter) {
    // Without a '/' find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
    // file name.
    const std::string fileName = chosen.substr(chosen.find_last_of('/') + 1);
    if (fileName.empty() || defaultExtension.empty())
        return chosen;
    if (EndsInExtension(fileName, defaultExtension))
        return chosen;
    // A leading dot marks a hidden file, not an extension.
    const std::size_t dot = fileName.find_last_of('.');
    // "run.v2" has an extension, ".run" and "run." have none. With default "txt", "run.v2" stays
    // as typed under "*.*" but becomes "run.v2.txt" under "*.txt" alone.
    const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < fileName.size();
    for (const std::string& offered : FilterExtensions(filter))
        if (offered == "*" ? hasExtension : EndsInExtension(fileName, offered))
            return chosen;
    return chosen + (fileName.back() == '.' ? "" : ".") + defaultExtension;
}

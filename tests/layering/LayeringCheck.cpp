// tests/layering/LayeringCheck.cpp — the include and link scan behind the layering test.
#include "LayeringCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads CMake link lists and quoted includes as plain text, turns both into edges between folders,
// and judges each edge by the folders' positions in the caller's list. FindLayeringFaults gathers
// all link edges first, because both the walk that finds cycles and the later check of includes
// need the complete link map. Faults therefore come out in three groups: links, then cycles, then
// includes.
struct Edge {
    std::string from, to;
    std::string where;  // file:line
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// An empty word passes too, since all_of holds for an empty range; CMakeEdges gets one from a lone
// ")" and adds no edge for it.
bool IsKeyword(const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_'; });
}

// The folders named after DEPENDS and GUI_DEPENDS in the folder's library call.
std::vector<Edge> CMakeEdges(const fs::path& root, const std::string& folder) {
    static const std::string call = "kelvo_folder_library(";
    std::vector<Edge> edges;
    std::ifstream in(root / folder / "CMakeLists.txt");
    std::string line;
    // The state outlives a line, so one call may spread over several lines; Name waits for the
    // first word after the parenthesis, which is never taken as a dependency.
    enum { Outside, Name, Arguments } state = Outside;
    bool inDepends = false;
    for (int number = 1; std::getline(in, line); ++number) {
        // Cutting at '#' first keeps commented-out calls and dependencies from counting; without a
        // '#', find gives npos and the whole line stays.
        std::string code = line.substr(0, line.find('#'));
        if (state == Outside) {
            const std::size_t start = code.find(call);
            if (start == std::string::npos) continue;
            code = code.substr(start + call.size());
            state = Name;
            inDepends = false;
        }
        for (std::string word : Words(code)) {
            const bool closes = word.back() == ')';
            if (closes) word.pop_back();
            if (state == Name) state = Arguments;  // the library's own name
            else if (IsKeyword(word)) inDepends = word == "DEPENDS" || word == "GUI_DEPENDS";
            else if (inDepends && !word.empty())
                edges.push_back({folder, word, folder + "/CMakeLists.txt:" + std::to_string(number)});
            // The closing parenthesis takes effect after its word, so in "DEPENDS base)" base
            // still becomes an edge.
            if (closes) {
                state = Outside;
                break;
            }
        }
    }
    return edges;
}

// The folder of `#include "folder/..."`, or "" for any other line.
std::string IncludedFolder(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    // For #include "ir/RtaDoc.h" the opening quote is at 9 and the slash at 12, so the result is
    // the two characters from 10, "ir". A slash after the closing quote is not part of the path.
    const std::size_t slash = line.find('/', i + 1);
    const std::size_t quote = line.find('"', i + 1);
    if (slash == std::string::npos || slash > quote) return "";
    return line.substr(i + 1, slash - i - 1);
}

std::vector<Edge> IncludeEdges(const fs::path& root, const std::string& folder, const std::set<std::string>& known) {
    std::vector<Edge> edges;
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) return edges;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the order of the faults
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string included = IncludedFolder(line);
            if (!included.empty() && included != folder && known.count(included))
                edges.push_back({folder, included, fs::relative(file, root).string() + ":" + std::to_string(number)});
        }
    }
    return edges;
}

}  // namespace

std::vector<std::string> FindLayeringFaults(const fs::path& root, const std::vector<std::string>& folders) {
    std::map<std::string, int> rank;
    // With base, middle and top the ranks are 0, 1 and 2; an edge may only lead to a smaller
    // number.
    for (int i = 0; i < int(folders.size()); ++i) rank[folders[i]] = i;
    const std::set<std::string> known(folders.begin(), folders.end());

    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> links;
    for (const std::string& folder : folders) {
        if (!fs::is_regular_file(root / folder / "CMakeLists.txt"))
            faults.push_back(folder + "/CMakeLists.txt: missing, so the folder's links are unknown");
        for (const Edge& e : CMakeEdges(root, folder)) {
            // Unknown names must leave before the rank test, where rank[] would insert them with
            // 0, the rank of the lowest folder.
            if (!known.count(e.to)) {
                faults.push_back(e.where + ": " + folder + " links " + e.to + ", which is not a source folder");
                continue;
            }
            links[folder].insert(e.to);
            if (rank[e.to] >= rank[folder])
                faults.push_back(e.where + ": " + folder + " links " + e.to + ", which is not below it");
        }
    }
    // What a folder may include: itself and everything its links reach.
    std::map<std::string, std::set<std::string>> reach;
    for (const std::string& folder : folders) {
        std::set<std::string>& seen = reach[folder];
        std::vector<std::string> open(links[folder].begin(), links[folder].end());
        while (!open.empty()) {
            const std::string next = open.back();
            open.pop_back();
            // Expanding each folder once ends the walk even on a cycle. The starting folder is not
            // put in seen beforehand, so taking it from the list means a link led back to it, and
            // that is reported once.
            if (!seen.insert(next).second) continue;
            if (next == folder) faults.push_back(folder + " reaches itself through its links: a cycle");
            for (const std::string& further : links[next]) open.push_back(further);
        }
    }
    for (const std::string& folder : folders) {
        for (const Edge& e : IncludeEdges(root, folder, known)) {
            // An upward include gives this fault alone, even when the folder also lacks the link.
            if (rank[e.to] >= rank[folder])
                faults.push_back(e.where + ": " + folder + " includes " + e.to + ", which is not below it");
            else if (!reach[folder].count(e.to))
                faults.push_back(e.where + ": " + folder + " includes " + e.to + " without linking it");
        }
    }
    return faults;
}

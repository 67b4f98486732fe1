// tests/layering/ToolkitPortCheck.cpp — reads preprocessor branches and toolkit look-ups line by line.
#include "ToolkitPortCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// One open #if: whether its current branch is compiled only for the GTK port.
struct Branch {
    bool gtkOnly;     // the branch now being read
    bool elseIsGtk;   // what its #else branch would be
};

bool NamesGtkPort(const std::string& condition) { return condition.find("__WXGTK__") != std::string::npos; }

}  // namespace

std::vector<int> ToolkitLinesOutsideItsPort(const std::string& source) {
    static const std::regex directive(R"(^\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b(.*)$)");
    // A look-up of the next definition of a function the program stands in for (RTLD_NEXT)
    // reaches the C library, not the toolkit.
    static const std::regex lookup(R"(\bdlsym\s*\((?!\s*RTLD_NEXT\b)|"(gtk|gdk|g)_[A-Za-z0-9_]+")");
    std::vector<int> lines;
    std::vector<Branch> open;
    std::istringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Most lines are neither: they are passed over before the (slow) expressions.
        const bool maybeDirective = line.find('#') != std::string::npos;
        const bool maybeLookup = line.find("dlsym") != std::string::npos || line.find("\"g") != std::string::npos;
        if (!maybeDirective && !maybeLookup)
            continue;
        std::smatch match;
        if (maybeDirective && std::regex_search(line, match, directive)) {
            const std::string kind = match[1];
            const std::string condition = match[2];
            // Only a plain test of the port counts: "!defined(__WXGTK__)" and compound conditions
            // are read as not the port's alone.
            const bool plain = NamesGtkPort(condition) && condition.find('!') == std::string::npos &&
                               condition.find("||") == std::string::npos;
            if (kind == "ifdef" || kind == "if")
                open.push_back({plain, false});
            else if (kind == "ifndef")
                open.push_back({false, NamesGtkPort(condition)});
            else if (kind == "elif" && !open.empty())
                open.back() = {false, false};
            else if (kind == "else" && !open.empty())
                open.back().gtkOnly = open.back().elseIsGtk;
            else if (kind == "endif" && !open.empty())
                open.pop_back();
            continue;
        }
        const bool inPort = std::any_of(open.begin(), open.end(), [](const Branch& b) { return b.gtkOnly; });
        if (!inPort && std::regex_search(line, lookup))
            lines.push_back(number);
    }
    return lines;
}

std::vector<std::string> FindToolkitPortFaults(const std::filesystem::path& root, const std::vector<std::string>& folders) {
    std::vector<std::string> faults;
    for (const std::string& folder : folders) {
        if (!std::filesystem::is_directory(root / folder)) {
            faults.push_back(folder + ": missing");
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            for (int line : ToolkitLinesOutsideItsPort(text.str()))
                faults.push_back(std::filesystem::relative(file, root).generic_string() + ":" + std::to_string(line));
        }
    }
    return faults;
}

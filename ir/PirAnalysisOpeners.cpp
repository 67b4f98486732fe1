// ir/PirAnalysisOpeners.cpp — the registered analysis windows of the impulse-response view.
#include "ir/PirAnalysisOpeners.h"

#include <map>

namespace {
// Keeps one function pointer per command id in a map built on first use, so a registration made
// during static initialization already finds it constructed.
std::map<int, PirAnalysisOpener>& Openers() {
    static std::map<int, PirAnalysisOpener> openers;
    return openers;
}
}  // namespace

void SetPirAnalysisOpener(int command, PirAnalysisOpener opener) {
    if (opener)
        Openers()[command] = opener;
    else
        Openers().erase(command);
}

PirAnalysisOpener GetPirAnalysisOpener(int command) {
    // A lookup with find leaves the map as it is, where operator[] would insert a null entry.
    const auto found = Openers().find(command);
    return found == Openers().end() ? nullptr : found->second;
}

bool HasPirAnalysisOpener(int command) { return GetPirAnalysisOpener(command) != nullptr; }

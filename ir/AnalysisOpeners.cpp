// ir/AnalysisOpeners.cpp — the installed openers of the analysis windows.
#include "ir/AnalysisOpeners.h"

#include <array>

namespace {
// Keeps one opener per analysis window in an array that exists from the first call on, indexed by
// the enum value, so a new PirAnalysisWindow value also needs a larger array.
std::array<PirAnalysisOpener, 1>& Openers() {
    static std::array<PirAnalysisOpener, 1> openers;
    return openers;
}
}  // namespace

void SetPirAnalysisOpener(PirAnalysisWindow window, PirAnalysisOpener opener) {
    Openers()[static_cast<std::size_t>(window)] = std::move(opener);
}

const PirAnalysisOpener& GetPirAnalysisOpener(PirAnalysisWindow window) {
    return Openers()[static_cast<std::size_t>(window)];
}

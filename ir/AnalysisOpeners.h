// ir/AnalysisOpeners.h — the analysis windows of folders above ir/ that the impulse-response
// view opens; the application installs them at start, and the view's commands stay idle
// for a window that is not installed.
#pragma once

#include <functional>

class CPirView;

enum class PirAnalysisWindow {
    SmoothedFr, // the single- and dual-gated smoothed frequency response
};

// Runs the window modally over the view, which has left the gated spectrum in the generator
// work buffer.
using PirAnalysisOpener = std::function<void(CPirView& view)>;

void SetPirAnalysisOpener(PirAnalysisWindow window, PirAnalysisOpener opener);
// Empty when the application installed none.
const PirAnalysisOpener& GetPirAnalysisOpener(PirAnalysisWindow window);

// kelvo/AnalyzerMode.cpp — the spectrum analyser as one of Kelvo's modes.
#include "kelvo/AnalyzerMode.h"

#include "analyser/RtaView.h"
#include "kelvo/MainFrame.h"

void RegisterAnalyzerMode() {
    // Menu 144 is the analyser's menu bar.
    CMainFrame::SetModeMenuAppender(144, &CRtaView::AppendAnalyzerMenus);
}

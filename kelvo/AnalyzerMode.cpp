// kelvo/AnalyzerMode.cpp — the spectrum analyser as one of Kelvo's modes.
#include "kelvo/AnalyzerMode.h"

#include "analyser/CorrView.h"
#include "analyser/CtfView.h"
#include "analyser/RtaView.h"
#include "kelvo/MainFrame.h"

void RegisterAnalyzerMode() {
    // Menu 144 is the analyser's menu bar.
    CMainFrame::SetModeMenuAppender(144, &CRtaView::AppendAnalyzerMenus);
    // Menu 130 is the transfer-function modes' menu bar; an accepted delay reaches the frame.
    CMainFrame::SetModeMenuAppender(130, &CCtfView::AppendMenus);
    // The single-channel mode's view is created by its class name; holding its class here
    // keeps it linked in (an unused reference would be optimised away).
    [[maybe_unused]] static const wxClassInfo* volatile singleChannelView = nullptr;
    singleChannelView = wxCLASSINFO(CCorrView);
    CCtfView::SetChannelDelayHook([](float delayMs) {
        if (CMainFrame* frame = CMainFrame::Get())
            frame->SetChannelDelay(delayMs);
    });
}

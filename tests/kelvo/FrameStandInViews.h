// tests/core/FrameStandInViews.h — stand-ins under the run-time class names the main frame
// looks its modes' views up by (their classes are registered once, in MainFrameGuiTest.cpp);
// the single-channel view is left out, so that mode is not offered.
#pragma once

#include "kelvo/MainFrame.h"
#include "ir/RtaDoc.h"
#include "platform/SettingsStore.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <wx/docview.h>
#include <wx/window.h>

inline int g_liveViews = 0;

// A view that puts a plain window into the frame, as every mode's view does.
class StandInView : public wxView {
public:
    StandInView() { ++g_liveViews; }
    ~StandInView() override {
        --g_liveViews;
        if (CMainFrame* frame = CMainFrame::Get())
            frame->DetachViewWindow(this);
        if (window_)
            window_->Destroy();
    }
    bool OnCreate(wxDocument* doc, long flags) override {
        if (!wxView::OnCreate(doc, flags))
            return false;
        window_ = new wxWindow(CMainFrame::Get(), wxID_ANY);
        CMainFrame::Get()->AttachViewWindow(this, window_);
        return true;
    }
    void OnDraw(wxDC*) override {}

private:
    wxWindow* window_ = nullptr;
};

// The impulse-response stand-in answers the frame's graph-style and marker questions.
inline int g_restyles = 0;
inline int g_bwSwitches = 0;
inline int g_standInMarker = -1;
inline int g_standInCursor = 0;
class CPirView : public StandInView, public IFrameGraphView {
public:
    void UpdateColors() override { ++g_restyles; }
    void UseBwColors() override { ++g_bwSwitches; }
    void UseNormalColors() override {}
    bool CursorAndMarker(int* cursor, int* marker) const override {
        *cursor = g_standInCursor;
        *marker = g_standInMarker;
        return g_standInMarker >= 0;
    }
    wxDECLARE_DYNAMIC_CLASS(CPirView);
};

// The analyser stand-in counts what the frame's acquisition asks of it: block updates that
// found a new block, averaging restarts and side-bar steps.
struct AnalyzerViewLog {
    int blocks = 0;
    int restarts = 0;
    int top = 0, range = 0, low = 0, high = 0;
    int setups = 0;
    int thickLines = -1, thickGrid = -1;
};
inline AnalyzerViewLog g_analyzerLog;
class CRtaView : public StandInView, public IAnalyzerView {
public:
    CRtaView() { Bind(wxEVT_MENU, [](wxCommandEvent&) { ++g_analyzerLog.restarts; }, kCmdRestartAveraging); }
    void OnUpdate(wxView*, wxObject*) override;
    void StepGraphTop(int delta) override { g_analyzerLog.top += delta; }
    void StepGraphRange(int delta) override { g_analyzerLog.range += delta; }
    void StepLowFrequency(int delta) override { g_analyzerLog.low += delta; }
    void StepHighFrequency(int delta) override { g_analyzerLog.high += delta; }
    void OnGraphSetup() override { ++g_analyzerLog.setups; }
    void SetThickStyle(int thickLines, int thickGrid) override {
        g_analyzerLog.thickLines = thickLines;
        g_analyzerLog.thickGrid = thickGrid;
    }
    wxDECLARE_DYNAMIC_CLASS(CRtaView);
};

// The dual-channel view fails to be created while `failCreate`; it converts when asked.
inline int g_conversions = 0;
class CCtfView : public StandInView, public IConvertToImpulseResponse {
public:
    static bool failCreate;
    bool OnCreate(wxDocument* doc, long flags) override { return !failCreate && StandInView::OnCreate(doc, flags); }
    void ConvertToImpulseResponse() override { ++g_conversions; }
    wxDECLARE_DYNAMIC_CLASS(CCtfView);
};

// A main frame over a fresh document in the impulse-response mode, driven by its commands.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    void Start() {
        manager = new wxDocManager;
        new wxDocTemplate(manager, "Kelvo Files (*.pir)", "*.pir", "", "pir", "Kelvo.Document", "Kelvo.View",
                          CLASSINFO(CRtaDoc), CLASSINFO(CPirView));
        frame = new CMainFrame(manager, &store);
        wxTheApp->SetTopWindow(frame);
        ASSERT_NE(manager->CreateNewDocument(), nullptr);
        frame->Show();
    }
    void Stop() {
        if (!frame)
            return;
        manager->CloseDocuments(true);
        DestroyAndWait(frame);
        delete manager;
        frame = nullptr;
    }

    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    bool BarShown(int id) const { return frame->Bar(id)->IsShown(); }
    bool MenuHas(const char* title) const { return frame->GetMenuBar()->FindMenu(title) != wxNOT_FOUND; }
    wxView* View() const { return manager->GetCurrentView(); }
    CRtaDoc* Doc() const { return wxDynamicCast(View()->GetDocument(), CRtaDoc); }

    SettingsStore store;
    wxDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
};

// tests/support/ProgramWalk.h — a whole program's window walk, as Dunx's and Tarvi's tests run
// it: in a child process with a fresh settings folder, the program started as its own main
// starts it, one document open, every menu walked, and the walk's report. The child's exit
// code is 0 when the walk found nothing.
#pragma once

#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <wx/docview.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

template <class App>
int WalkProgramInChild(bool (*start)(App*&), const char* document, std::vector<SettingBinding> settingBindings,
                       const std::set<int>& noWindow) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        App* app = nullptr;
        CHILD_CHECK(start(app));
        CHILD_CHECK(app->DocManager()->CreateDocument(document, wxDOC_SILENT));
        auto* frame = app->MainFrame();
        CHILD_CHECK(frame);
        WaitUntilIdle();
        SettingsSnapshot settings(std::move(settingBindings));
        const WalkSummary summary = WalkMenus(frame, noWindow, &settings);
        CHILD_CHECK(summary.windows > 0);
        const int failures = ReportWalk(summary, "");
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return failures == 0 ? 0 : 2;
    });
}

// tests/support/ProgramWalk.h — a whole program's window walk, as Dunx's and Tarvi's tests run
// it: in a child process with a fresh settings folder, the program started as its own main
// starts it, one document open, every menu walked, and the walk's report; and its menus
// opened from the keyboard. The child's exit code is 0 when nothing was found.
#pragma once

#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KeyboardUse.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <wx/docview.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// Runs `act` on the main frame of the program, started in a child process with a fresh settings
// folder and `document` open; the child's exit code is act's, 1 when the program did not start.
template <class App, class Act>
int InProgramChild(bool (*start)(App*&), const char* document, const Act& act) {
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
        const int code = act(frame);
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return code;
    });
}

template <class App>
int WalkProgramInChild(bool (*start)(App*&), const char* document, std::vector<SettingBinding> settingBindings,
                       const std::set<int>& noWindow) {
    return InProgramChild(start, document, [&](auto* frame) {
        SettingsSnapshot settings(std::move(settingBindings));
        const WalkSummary summary = WalkMenus(frame, noWindow, &settings);
        CHILD_CHECK(summary.windows > 0);
        return ReportWalk(summary, "") == 0 ? 0 : 2;
    });
}

template <class App>
int MenuKeysOfProgramInChild(bool (*start)(App*&), const char* document, const std::string& name) {
    return InProgramChild(start, document, [&](auto* frame) {
        const std::vector<std::string> problems = MenuKeyProblems(frame, name);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return problems.empty() ? 0 : 2;
    });
}

// Reads the program's menu bar for items that no key of their own reaches (MnemonicProblems);
// the child's exit code.
template <class App>
int MnemonicsOfProgramInChild(bool (*start)(App*&), const char* document, const std::string& name) {
    return InProgramChild(start, document, [&](auto* frame) {
        const std::vector<std::string> problems = MnemonicProblems(frame->GetMenuBar(), name);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return problems.empty() ? 0 : 2;
    });
}

// Whether the modal window that the menu command `command`, chosen by keys (or, with
// `byTool`, by its tool bar button), opens closes by the Esc key.
template <class App>
int EscapeClosesInChild(bool (*start)(App*&), const char* document, int command, bool byTool = false) {
    return InProgramChild(start, document, [&](auto* frame) {
        CHILD_CHECK(TakeKeyboard(frame));
        const bool closed = ClosesByEscapeKey([&] {
            if (byTool)
                CHILD_CHECK_OR_EXIT(frame->GetToolBar() && ClickTool(frame->GetToolBar(), command));
            else
                CHILD_CHECK_OR_EXIT(ChooseByKeys(frame, command));
        });
        return closed ? 0 : 2;
    });
}

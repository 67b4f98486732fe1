// tests/support/GuiWait.h — waits in a GUI test while the toolkit keeps delivering events.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <functional>

// Processes events until `done` holds; false when `timeoutMs` passed first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

// Processes events until neither the toolkit nor wx holds one that waits for delivery (at
// least one pass, which also runs the idle handlers); false when `timeoutMs` passed first.
// For a test that checks that something does not happen: whatever was queued has then
// been handled.
inline bool WaitUntilIdle(int timeoutMs = 5000) {
    bool passed = false;
    return WaitUntil([&passed] {
        // Asks the toolkit itself: wxApp::Pending() says false whenever no event loop runs,
        // as in the test programs outside a modal dialog.
        const wxGUIEventLoop toolkit;
        const bool idle = passed && !toolkit.Pending() && !wxTheApp->HasPendingEvents();
        passed = true;
        return idle;
    }, timeoutMs);
}

// Destroys `window` and processes events until it is deleted (a top-level window goes once
// the events queued for it are handled); false when `timeoutMs` passed first.
inline bool DestroyAndWait(wxWindow* window, int timeoutMs = 5000) {
    const wxWeakRef<wxWindow> alive(window);
    window->Destroy();
    return WaitUntil([&alive] { return !alive; }, timeoutMs);
}

// Destroys a window at the end of its scope and waits until it is deleted. A frame made over a
// test's own document manager or settings store must be gone before they are, also when a
// failed assertion leaves the test early: one whose deletion waits for the next event loop
// would reach them from the next test's modal loop, after they died. Declared after them.
class DestroyedAtScopeEnd {
public:
    explicit DestroyedAtScopeEnd(wxWindow* window) : window_(window) {}
    ~DestroyedAtScopeEnd() {
        if (window_)
            DestroyAndWait(window_.get());
    }
    DestroyedAtScopeEnd(const DestroyedAtScopeEnd&) = delete;
    DestroyedAtScopeEnd& operator=(const DestroyedAtScopeEnd&) = delete;

private:
    wxWeakRef<wxWindow> window_;
};

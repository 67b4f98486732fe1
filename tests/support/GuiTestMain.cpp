// tests/support/GuiTestMain.cpp — runs GoogleTest inside an initialised wx application.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/toplevel.h>

namespace {
// A toolkit assertion fails the running test instead of opening a dialog that nobody
// closes. Menu ids above 32767 are the program's own command numbers and are let through.
void FailOnAssert(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    if (msg == "invalid itemid value")
        return;
    ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion " << cond.utf8_string() << ": " << msg.utf8_string();
}

// A window that a test destroyed is deleted at the next idle time of an event loop, which is
// the next test's: there it would still route that loop's events to what the test owned (a
// document manager, a settings store) after those died. A test waits until its windows are
// gone; one that leaves a window waiting for deletion fails, and the window goes at once so
// that the next test starts clean. Ended tests are judged before their result is printed
// (end events reach the listeners last added first).
class WindowsLeftForDeletion : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (wxObject* object : wxPendingDelete)
            if (auto* window = dynamic_cast<wxWindow*>(object))
                ADD_FAILURE() << "the test left " << window->GetClassInfo()->GetClassName() << " \""
                              << window->GetLabel().utf8_string() << "\" waiting for deletion by the next test's event loop";
        while (!wxPendingDelete.empty()) {
            wxObject* object = wxPendingDelete.front();
            wxPendingDelete.pop_front();
            delete object;
        }
    }
};
}  // namespace

int main(int argc, char** argv) {
    // GoogleTest takes its own options out of argv: a second start needs them all.
    const std::vector<char*> startArguments(argv, argv + argc + 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        const char* display = std::getenv("DISPLAY");
        fprintf(stderr, "cannot start the toolkit on display \"%s\": is there a display?\n", display ? display : "");
        // Under load the virtual display has refused a toolkit now and then, twice in a row
        // when asked again at once, and answered a moment later: the program starts again,
        // fresh, a second later, up to twice, and says so above.
        const char* restarts = std::getenv("KELVO_TOOLKIT_RESTARTS");
        const int made = restarts ? std::atoi(restarts) : 0;
        if (made < 2) {
            setenv("KELVO_TOOLKIT_RESTARTS", std::to_string(made + 1).c_str(), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            execv("/proc/self/exe", startArguments.data());
        }
        return 2;
    }
    wxTheApp->CallOnInit();
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowsLeftForDeletion);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

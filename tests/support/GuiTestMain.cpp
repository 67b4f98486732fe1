// tests/support/GuiTestMain.cpp — runs GoogleTest inside an initialised wx application.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {
// A toolkit assertion fails the running test instead of opening a dialog that nobody
// closes. Menu ids above 32767 are the program's own command numbers and are let through.
void FailOnAssert(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    if (msg == "invalid itemid value")
        return;
    ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion " << cond.utf8_string() << ": " << msg.utf8_string();
}
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit: is there a display?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

// core/WxAssertFilter.cpp
#include "ui/WxAssertFilter.h"

#include <wx/debug.h>
#include <wx/string.h>

namespace {

// Stands before the previous assertion handler, drops one message and passes the others on.
wxAssertHandler_t previousHandler = nullptr;

void FilteredAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    if (msg == "invalid itemid value")
        return;
    if (previousHandler)
        previousHandler(file, line, func, cond, msg);
}

}  // namespace

void InstallWxAssertFilter() {
    static bool installed = false;
    // A second install would save FilteredAssert as its own predecessor, and it would call itself
    // endlessly.
    if (installed)
        return;
    installed = true;
    previousHandler = wxSetAssertHandler(FilteredAssert);
}

// tests/support/CloseUnsaved.h — the end of a whole-program test's child: the program closed
// without the question about an unsaved measurement, once the test's body passed.
#pragma once

#include <functional>

// Runs `body` on the started program `app`, whose main frame is `frame`; after a body that
// passed, the current document is let go unsaved (no question at the close) and the program
// closed. `body`'s code: 0, or 1 after a failed check.
template <typename App, typename Frame>
int RunThenCloseUnsaved(App* app, Frame* frame, const std::function<int()>& body) {
    if (const int code = body(); code != 0)
        return code;
    app->DocManager()->GetCurrentDocument()->Modify(false);
    frame->Destroy();
    app->OnExit();
    return 0;
}

// tests/support/ModalDialogs.h — reaching a modal dialog from inside its own event loop: a
// dialog shown with a check run inside it, a button pressed as its control sends it, the
// dialog of a class that is up, a check run inside the next one a command opens (or inside
// one that comes up only after other loops ran), and a screenshot of a dialog with its
// graphs drawn as they paint themselves.
#pragma once

#include "ui/GraphWindow.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <string>

// Shows `dialog` modally and runs `act` inside its loop; returns the dialog's result. A check
// that failed with the dialog still open ends it with wxID_ABORT, so the test goes on and the
// result tells it apart from any button's.
inline int RunModal(wxDialog& dialog, const std::function<void()>& act) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
        ran = true;
        act();
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(ran);
    return result;
}

// Presses the button `id` as the button itself sends the click.
inline void Click(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The modal dialog of a class, if one is up.
template <typename Dialog>
Dialog* Modal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Runs `act` inside the modal dialog of the class that `open` shows, then closes it unless
// `act` did. True when such a dialog came up.
template <typename Dialog>
bool InNextModal(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
        if (Dialog* d = Modal<Dialog>()) {
            ran = true;
            act(*d);
            if (d->IsModal())
                d->EndModal(wxID_CANCEL);
        }
    });
    open();
    return ran;
}

// Runs `act` inside the modal loop of the next dialog of the class to come up, however many
// other loops run first (its setup's, a progress window's); the dialog is then closed with
// `endCode` unless `act` closed it. It polls on a timer: a CallAfter that posts itself again
// keeps the pass that handles pending events from ever ending. Inside the toolkit's yield the
// dialog waits: IsModal() already holds while the dialog initialises, and a progress window
// there yields to events, but the dialog's loop starts only afterwards; an EndModal before it
// would hide the dialog and leave the loop that starts next with no one to end it.
template <typename Dialog>
class WhenModalLoopRuns {
public:
    explicit WhenModalLoopRuns(std::function<void(Dialog&)> act, int endCode = wxID_CANCEL)
        : act_(std::move(act)), endCode_(endCode) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        timer_.Start(10);
    }
    bool Ran() const { return ran_; }

private:
    void Poll() {
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        Dialog* d = Modal<Dialog>();
        if (!d || !loop || loop->IsYielding())
            return;
        timer_.Stop();
        ran_ = true;
        act_(*d);
        if (d->IsModal())
            d->EndModal(endCode_);
    }

    std::function<void(Dialog&)> act_;
    int endCode_;
    wxTimer timer_;
    bool ran_ = false;
};

// The window's controls as the screen shows them and its graphs as they draw themselves,
// saved under artifacts/ of the build.
inline bool SaveScreenshot(wxWindow* window, const std::string& name, const std::string& binaryDir) {
    wxTheApp->ProcessPendingEvents();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        for (wxWindow* child : window->GetChildren())
            if (auto* graph = dynamic_cast<CGraphWindow*>(child)) {
                const wxRect area = graph->GetScreenRect();
                memory.DrawBitmap(graph->RenderBitmap(area.GetSize()), area.x - rect.x, area.y - rect.y);
            }
    }
    std::filesystem::create_directories(binaryDir + "/artifacts");
    return bitmap.SaveFile(wxString::FromUTF8(binaryDir + "/artifacts/" + name), wxBITMAP_TYPE_PNG);
}

// tests/support/TerminationInBox.h — a termination signal sent to a whole program started in
// a child process while one of its message boxes waits for an answer, and a program killed
// outright: what the programs' tests of kept settings share.
#pragma once

#include "platform/TerminationSignal.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

// The exit codes InChild reports for a child that was killed outright, for one that was still
// running a second after the termination signal, and for one that showed another box.
inline constexpr int kKilledChild = 100 + SIGKILL;
inline constexpr int kStillRunningChild = 3;
inline constexpr int kUnexpectedBoxChild = 4;

// Once a message box with `text` is up, sends the process SIGTERM from inside the box's loop;
// a second later a process that still runs ends itself with kStillRunningChild. Any other
// message box ends the process with kUnexpectedBoxChild. The signals
// are blocked first, as the programs' main does, so that the program's own watcher takes
// them: create it before the application starts.
class TerminateInMessageBox : public wxModalDialogHook {
public:
    explicit TerminateInMessageBox(std::string text) : text_(std::move(text)) {
        BlockTerminationSignals();
        Register();
    }
    ~TerminateInMessageBox() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        const std::string message = box->GetMessage().utf8_string();
        if (message != text_) {
            // Another box would wait for an answer no one gives.
            std::fprintf(stderr, "unexpected message box: %s\n", message.c_str());
            std::fflush(nullptr);
            _exit(kUnexpectedBoxChild);
        }
        if (signalled_)
            return wxID_NONE;
        signalled_ = true;
        // Sent once the box's loop runs; the watchdog starts with the signal.
        send_ = std::make_unique<wxTimer>();
        watchdog_ = std::make_unique<wxTimer>();
        send_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            watchdog_->StartOnce(1000);
            kill(getpid(), SIGTERM);
        });
        watchdog_->Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::fprintf(stderr, "still running a second after SIGTERM\n");
            std::fflush(nullptr);
            _exit(kStillRunningChild);
        });
        send_->StartOnce(100);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::string text_;
    bool signalled_ = false;
    std::unique_ptr<wxTimer> send_;  // made once the toolkit runs
    std::unique_ptr<wxTimer> watchdog_;
};

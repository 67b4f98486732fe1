// tests/support/KeptSettings.h — what the programs' tests of kept settings share: a whole
// program started in a child process on the settings of a test folder, killed outright once
// its commands ran, or sent a termination signal while one of its message boxes waits for an
// answer; and text typed into a dialog's edit.
#pragma once

#include "platform/TerminationSignal.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

// The exit codes InChild reports for a child that was killed outright, for one that was still
// running a second after the termination signal, and for one that showed another box.
inline constexpr int kKilledChild = 100 + SIGKILL;
inline constexpr int kStillRunningChild = 3;
inline constexpr int kUnexpectedBoxChild = 4;

// Runs `body` in a child process whose settings folder is `config`; InChild's exit code.
inline int InChildOnSettings(const TempFolder& config, const std::function<int()>& body) {
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        return body();
    });
}

// The same, and the child is killed outright the moment `body` returned 0, with no close and
// no exit: kKilledChild then.
inline int KilledAfter(const TempFolder& config, const std::function<int()>& body) {
    return InChildOnSettings(config, [&] {
        if (const int code = body(); code != 0)
            return code;
        raise(SIGKILL);
        return 0;
    });
}

// The settings file of `program` ("Kelvo", "Dunx", "Tarvi") in the folder `config`.
inline std::filesystem::path SettingsFileIn(const TempFolder& config, const std::string& program) {
    return config.Path() / "KelvoSoftware" / (program + ".reg");
}

// Now on the monotonic clock, in nanoseconds: the same clock in a child and in the test.
inline long long MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes into `file` the moment a child sends itself a termination signal.
inline void MarkSignalled(const std::filesystem::path& file) { std::ofstream(file) << MonotonicNs(); }

// The seconds since the moment MarkSignalled wrote into `file`.
inline double SecondsSinceSignalled(const std::filesystem::path& file) {
    long long at = 0;
    std::ifstream(file) >> at;
    return (MonotonicNs() - at) / 1e9;
}

// How late past its deadline after a termination signal a program may end: its watcher
// waking from a timed wait, the exit and the test's wait for the child, on a loaded two-core
// machine. A program that misses its deadline by a wide margin goes past it.
inline constexpr double kLateAfterDeadlineSeconds = 0.4;

// An item of the choice `id` inside `parent` selected as the user's click selects it, with
// the choice's event.
inline void ChooseItem(wxWindow& parent, int id, int index) {
    auto* choice = wxDynamicCast(parent.FindWindow(id), wxChoice);
    CHILD_CHECK_OR_EXIT(choice);
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

// Text typed into the dialog's edit `id`.
inline void TypeInto(wxWindow& dialog, int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    CHILD_CHECK_OR_EXIT(edit);
    edit->SetValue(text);
}

// Once a message box with `text` is up, sends the process SIGTERM from inside the box's loop;
// two seconds later a process that still runs ends itself with kStillRunningChild. The
// program's own deadline ends it 1.5 s after the signal at the latest; the rest is for a
// loaded machine. Any other message box ends the process with kUnexpectedBoxChild. The signals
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
            watchdog_->StartOnce(2000);
            kill(getpid(), SIGTERM);
        });
        watchdog_->Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::fprintf(stderr, "still running two seconds after SIGTERM\n");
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

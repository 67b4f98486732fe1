// tests/support/FileChooserTyping.h — answering the next file dialog as a user does: the
// toolkit's own file chooser is shown, a folder and a name are typed into it and its accept
// button is pressed, so the program reads the answer back the way it always does.
#pragma once

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

// While it lives, every file dialog shown gets `name` typed into `folder` and is accepted
// (wxID_CANCEL pressed instead when `name` is empty). It counts the dialogs it answered and
// keeps the wildcard of the last one.
class FileChooserTyping : public wxModalDialogHook {
public:
    FileChooserTyping(const std::filesystem::path& folder, std::string name)
        : folder_(folder), name_(std::move(name)) {
        Register();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    }
    ~FileChooserTyping() override { Unregister(); }

    int Enter(wxDialog* dialog) override {
        // The toolkit's file dialog enters the hook twice, once as itself and once as a dialog.
        if (auto* files = wxDynamicCast(dialog, wxFileDialog); files && files != shown_) {
            shown_ = files;
            ++answered;
            typed_ = false;
            wildcard = files->GetWildcard();
            timer_.Start(50);
        }
        return wxID_NONE;  // the dialog shows itself as usual
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown_) {
            shown_ = nullptr;
            timer_.Stop();
        }
    }

    int answered = 0;
    wxString wildcard;

private:
    // The accept button's response, as the chooser sends it when its button is pressed; the
    // toolkit's headers are not part of the build, so the function is looked up in the
    // toolkit library the program already runs on.
    static void Respond(wxFileDialog& files, int response) {
        using Response = void (*)(void*, int);
        static const auto respond = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        ASSERT_NE(respond, nullptr);
        respond(files.GetHandle(), response);
    }

    // The chooser may turn an answer down while it still reads the folder: the answer is
    // given again on each tick until the dialog has ended.
    void Poll() {
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (!shown_ || !shown_->IsModal() || !loop || loop->IsYielding())
            return;
        wxFileDialog& files = *shown_;
        constexpr int kAccept = -3, kCancel = -6;  // the toolkit's response codes
        if (name_.empty()) {
            Respond(files, kCancel);
            return;
        }
        if (!typed_) {
            typed_ = true;
            files.SetDirectory(wxString::FromUTF8(folder_.string()));
            files.SetFilename(wxString::FromUTF8(name_));  // the name field, as typed
        }
        Respond(files, kAccept);
    }

    std::filesystem::path folder_;
    std::string name_;
    wxFileDialog* shown_ = nullptr;
    bool typed_ = false;
    wxTimer timer_;
};

// tests/dunx/DunxViewFixture.h — Dunx's document template in a plain frame, with a
// document opened from a file, for the view's GUI tests.
#pragma once

#include "dunx/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "dunx/DunxView.h"
#include "ir/RtaDoc.h"

#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>

#include <string>

class DunxViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dunx::InitDunxSettings();
        manager_ = new CSingleDocManager;
        // The template registers itself with the manager, which deletes it along with the
        // documents.
        new wxDocTemplate(manager_, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document", "Dunx.View",
                          CLASSINFO(CDunxDoc), CLASSINFO(CDunxView));
        frame_ = new wxFrame(nullptr, wxID_ANY, "Dunx", wxDefaultPosition, wxSize(900, 600));
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
    }
    void TearDown() override {
        // The manager goes first, so its documents and views are closed while the frame still
        // exists.
        delete manager_;
        DestroyAndWait(frame_);
        wxTheApp->SetTopWindow(nullptr);
        // The settings are global to the process; resetting them keeps a test's changes from the
        // next one.
        dunx::InitDunxSettings();
    }
    // Opens the file as the document; the test stops when that fails.
    void Open(const std::string& path) {
        // The silent flag keeps the manager from prompting for a file.
        ASSERT_NE(manager_->CreateDocument(wxString(path), wxDOC_SILENT), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CDunxDoc);
        ASSERT_NE(doc_, nullptr);
        view_ = wxDynamicCast(doc_->GetFirstView(), CDunxView);
        ASSERT_NE(view_, nullptr);
    }
    // True only when a handler took the command, so asserting it also catches a missing handler.
    bool Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        return manager_->ProcessEvent(event);
    }
    bool Checked(int id) {
        wxUpdateUIEvent event(id);
        manager_->ProcessEvent(event);
        // Also false when no handler set the check mark.
        return event.GetChecked();
    }

    wxDocManager* manager_ = nullptr;
    wxFrame* frame_ = nullptr;
    // Both belong to the manager; they dangle once it is deleted.
    CDunxDoc* doc_ = nullptr;
    CDunxView* view_ = nullptr;
};

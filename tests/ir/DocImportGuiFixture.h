// tests/core/DocImportGuiFixture.h — a document on a single-document manager with a view that counts updates.
#pragma once

#include "tests/core/PirTestBytes.h"

#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>

class ImportCountingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject*) override { ++updates; }
    // Keeps the readable name for the tests instead of passing it to a frame's title, as the base
    // class does.
    void OnChangeFilename() override { shownName = GetDocument()->GetUserReadableName(); }
    int updates = 0;
    wxString shownName;

private:
    // The template creates the view through its class information. The matching implement macro
    // must stand in exactly one source file.
    wxDECLARE_DYNAMIC_CLASS(ImportCountingView);
};

class DocFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The first test allocates the buffers and later tests find them in place; TearDown does
        // not release them.
        ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
        manager_ = new CSingleDocManager;
        manager_->SetMaxDocsOpen(1);
        // The template registers itself with the manager, which owns and deletes it. It must exist
        // before CreateDocument is called.
        new wxDocTemplate(manager_, "Kelvo Files (*.pir)", "*.pir", "", "pir", "Kelvo.Document", "Kelvo.View",
                          CLASSINFO(CRtaDoc), CLASSINFO(ImportCountingView));
        ASSERT_NE(manager_->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CRtaDoc);
        ASSERT_NE(doc_, nullptr);
        view_ = wxDynamicCast(doc_->GetFirstView(), ImportCountingView);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        // Closing a modified document would ask whether to save it and halt the run. The pointer
        // is null if SetUp failed early.
        if (doc_)
            doc_->Modify(false);
        delete manager_;
    }

    // A fixture (or any bytes) as a file of the test folder.
    wxString Place(const std::string& bytes, const char* name) {
        const auto path = folder_ / name;
        WriteWholeFile(path, bytes);
        return wxString(path.string());
    }
    bool Command(int id) {
        // Handled synchronously: a dialog the command opens has ended when this returns.
        wxCommandEvent event(wxEVT_MENU, id);
        return manager_->ProcessEvent(event);
    }

    // Members are destroyed after TearDown, so the folder outlives the document and manager.
    TempFolder folder_;
    wxDocManager* manager_ = nullptr;
    CRtaDoc* doc_ = nullptr;
    ImportCountingView* view_ = nullptr;
};

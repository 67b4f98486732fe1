// tests/support/SingleDocumentTest.h — a program's document on the toolkit's document manager,
// made the way the program makes it but with a view that only records what reaches it.
#pragma once

#include "ir/RtaDoc.h"
#include "support/CountingView.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <string>

class UntitledDocManager : public CSingleDocManager {
public:
    wxString MakeNewDocumentName() override { return "Untitled"; }
};

// One document of class `Doc` under the program's template, files in a fresh folder, and
// commands with their enabling sent through the manager as the frame would send them.
template <class Doc>
class SingleDocumentTest : public ::testing::Test {
protected:
    // `extension` without the dot; the template's filter is "*.<extension>".
    void MakeDocument(const char* description, const char* extension, const char* docTypeName,
                      const char* viewTypeName) {
        manager_ = new UntitledDocManager;
        manager_->SetMaxDocsOpen(1);
        new wxDocTemplate(manager_, description, wxString("*.") + extension, "", extension, docTypeName,
                          viewTypeName, CLASSINFO(Doc), CLASSINFO(CountingView));
        ASSERT_NE(manager_->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), Doc);
        ASSERT_NE(doc_, nullptr);
        view_ = wxDynamicCast(doc_->GetFirstView(), CountingView);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        if (doc_)
            doc_->Modify(false);
        delete manager_;
    }
    wxString Write(const char* name, const std::string& bytes) {
        WriteWholeFile(folder_ / name, bytes);
        return wxString((folder_ / name).string());
    }
    bool Open(const wxString& path) { return manager_->CreateDocument(path, wxDOC_SILENT) == doc_; }
    bool Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        return manager_->ProcessEvent(event);
    }
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        manager_->ProcessEvent(event);
        return event.GetEnabled();
    }

    TempFolder folder_;
    wxDocManager* manager_ = nullptr;
    Doc* doc_ = nullptr;
    CountingView* view_ = nullptr;
};

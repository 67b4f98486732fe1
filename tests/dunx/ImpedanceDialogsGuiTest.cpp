// Dunx's estimation, RLC and File Info dialogs over a real document: Calculate hands the
// model to the document and the report to the edit, Copy puts the report on the clipboard,
// File Info stores notes only when they were edited, and an import names only the title.
#include "impedance/SyntheticCurves.h"

#include "dunx/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "dunx/EstimationDialogs.h"
#include "dunx/ImpedanceDialogs.h"
#include "ir/RtaDoc.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/docview.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

// The document template creates its view from class information, so the fixture needs a dynamic
// view class. The empty OnDraw keeps drawing out of these dialog tests.
class QuietView : public wxView {
public:
    void OnDraw(wxDC*) override {}

private:
    wxDECLARE_DYNAMIC_CLASS(QuietView);
};

wxIMPLEMENT_DYNAMIC_CLASS(QuietView, wxView);

class NamedDocManager : public CSingleDocManager {
public:
    wxString MakeNewDocumentName() override { return "Untitled"; }
};

class ImpedanceDialogsGui : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = new NamedDocManager;
        manager_->SetMaxDocsOpen(1);
        // The template attaches itself to the manager, which then owns and deletes it. It must
        // exist before CreateDocument, which takes the document and view classes from it.
        new wxDocTemplate(manager_, "Impedance Files (*.zcv)", "*.zcv", "", "zcv", "Dunx.Document", "Dunx.View",
                          CLASSINFO(CDunxDoc), CLASSINFO(QuietView));
        ASSERT_NE(manager_->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        doc_ = wxDynamicCast(manager_->GetCurrentDocument(), CDunxDoc);
        ASSERT_NE(doc_, nullptr);
        dunx::InitDunxSettings();
    }
    void TearDown() override {
        // Deleting the manager closes the document, and a document still marked as modified could
        // stop there to ask about saving.
        doc_->Modify(false);
        delete manager_;
    }
    // ProcessEvent runs the handler before it returns, so a test can check the result on its next
    // line without showing the dialog.
    static void Click(wxWindow* dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    // A failed ASSERT leaves just this helper, not the test that called it. The id in the message
    // tells which control was missing.
    static void Type(wxWindow* dialog, int id, const wxString& text) {
        auto* edit = wxDynamicCast(dialog->FindWindow(id), wxTextCtrl);
        ASSERT_NE(edit, nullptr) << id;
        edit->SetValue(text);
    }
    NamedDocManager* manager_ = nullptr;
    CDunxDoc* doc_ = nullptr;
};

}  // namespace

TEST_F(ImpedanceDialogsGui, ClosedBoxCalculateHandsTheModelToTheDocumentAndCopiesTheReport) {
    SpeakerModel driver = synth::Driver(0);
    doc_->m_measured = synth::CurveOf(driver);
    SpeakerModel boxed = driver;
    // A closed box of volume Vb raises Fs and the Q values by sqrt(1 + Vas/Vb). With sqrt(2.5) the
    // ratio Vas/Vb is 2.5 - 1 = 1.5, so 20 litres give 30 litres, the 0.030 cubic metres expected
    // below.
    const double rise = std::sqrt(2.5);
    boxed.Fs = float(driver.Fs * rise);
    boxed.Qms = float(driver.Qms * rise);
    boxed.Qes = float(driver.Qes * rise);
    boxed.Qts = boxed.Qms * boxed.Qes / (boxed.Qms + boxed.Qes);
    doc_->m_overlay = synth::CurveOf(boxed);
    RecordingMessages messages;
    CDlgEstTspBox dialog(nullptr, doc_);
    EXPECT_TRUE(dialog.FindWindow(dunx::IDC_TSP_VOLUME)->IsEnabled());
    // The edit control may hand back its line ends as CR LF or as LF alone, so both forms are
    // accepted.
    EXPECT_TRUE(dialog.ReportText().StartsWith("Impedance data:\r\n") || dialog.ReportText().StartsWith("Impedance data:\n"));
    Type(&dialog, dunx::IDC_TSP_RESISTOR, "6");
    Type(&dialog, dunx::IDC_TSP_DIAMETER, "15");
    Type(&dialog, dunx::IDC_TSP_VOLUME, "20");
    Click(&dialog, dunx::IDC_TSP_CALCULATE);
    EXPECT_TRUE(messages.shown.empty()) << (messages.shown.empty() ? "" : messages.shown[0]);
    EXPECT_EQ(doc_->m_model.flags & 3, 3);
    EXPECT_NEAR(doc_->m_model.Vas, 0.030, 0.0006);  // 1.5 Vb by the box's rise of sqrt(2.5)
    EXPECT_TRUE(dialog.ReportText().StartsWith("Loudspeaker Parameters"));

    Click(&dialog, dunx::IDC_TSP_COPY);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    // The result is kept and asserted after Close, because a failed ASSERT here would leave the
    // test with the clipboard still open.
    const bool got = wxTheClipboard->GetData(text);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(text.GetText(), dialog.ReportText());

    // OK stores the inputs.
    Click(&dialog, wxID_OK);
    EXPECT_FLOAT_EQ(dunx::GetTspSettings()->TspVol, 20.0f);
    EXPECT_FLOAT_EQ(dunx::GetTspSettings()->TspResistor, 6.0f);
}

TEST_F(ImpedanceDialogsGui, WithoutAnOverlayTheSecondCurveFieldsAreOffAndBadInputIsRefused) {
    doc_->m_measured = synth::CurveOf(synth::Driver(0));
    // A count of zero stands for no overlay. The box and added-mass dialogs then switch off their
    // second-curve field, while the fixed-mass dialog keeps its mass field.
    doc_->m_overlay.count = 0;
    RecordingMessages messages;
    CDlgEstTspBox box(nullptr, doc_);
    EXPECT_FALSE(box.FindWindow(dunx::IDC_TSP_VOLUME)->IsEnabled());
    CDlgEstTspMass added(nullptr, doc_);
    EXPECT_FALSE(added.FindWindow(dunx::IDC_TSP_MASS)->IsEnabled());
    CDlgEstTspFixMass fixed(nullptr, doc_);
    EXPECT_TRUE(fixed.FindWindow(dunx::IDC_TSP_MASS)->IsEnabled());
    // 0.01 lies below the lower limit of 0.1, so Calculate stops with one range message.
    Type(&fixed, dunx::IDC_TSP_DIAMETER, "0.01");
    Click(&fixed, dunx::IDC_TSP_CALCULATE);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between 0.1 and 10000."});
    Click(&box, dunx::IDC_TSP_EXPORT);
    EXPECT_EQ(messages.shown.back(), "First calculate driver parameters!");
}

TEST_F(ImpedanceDialogsGui, FileInfoStoresNotesOnlyWhenEdited) {
    doc_->m_notes = "woofer";
    // The unedited pass comes first and leaves "woofer" in place, so the second pass starts from
    // the same notes.
    for (bool edit : {false, true}) {
        doc_->Modify(false);
        CZcvInfo dialog(nullptr, doc_);
        if (edit) {
            dialog.NotesEdit()->SetFocus();
            dialog.NotesEdit()->SetValue("woofer in 20 l");
            // SetValue clears the control's modified flag, so the flag is set by hand to stand for
            // a user's typing.
            dialog.NotesEdit()->MarkDirty();
        }
        Click(&dialog, wxID_OK);
        EXPECT_EQ(doc_->IsModified(), edit);
        EXPECT_EQ(doc_->m_notes, edit ? "woofer in 20 l" : "woofer");
    }
}

TEST_F(ImpedanceDialogsGui, ImportNamesOnlyTheTitleSoTheFirstSaveAsks) {
    TempFolder folder;
    const auto path = folder / "drv.ZMA";
    // Four rows give three points, because 20 Hz appears twice. The upper-case extension is
    // accepted too.
    WriteWholeFile(path, "10 6 0\r\n20 7 10\r\n20 9 10\r\n40 8 -5\r\n");
    RecordingMessages messages;
    ASSERT_TRUE(dunx::ImportImpedanceFile(doc_, path.string()));
    EXPECT_EQ(doc_->GetTitle(), "drv.zcv");
    EXPECT_TRUE(doc_->GetFilename().empty());
    EXPECT_FALSE(doc_->GetDocumentSaved());
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->m_measured.count, 3);
    EXPECT_EQ(doc_->m_notes, "Imported from: " + path.string());
    // No drv.zcv was written to the folder, yet the refusal names the file type: the extension
    // decides before the contents matter.
    EXPECT_FALSE(dunx::ImportImpedanceFile(doc_, (folder / "drv.zcv").string()));
    EXPECT_EQ(messages.shown.back(), "Wrong impedance file type!");
}

TEST_F(ImpedanceDialogsGui, RlcDialogShowsTheCursorPoint) {
    doc_->m_measured.count = 3;
    doc_->m_measured.cursor = 1;
    // At 1000 Hz, 10 ohms at 60 degrees has a reactance of 10 sin 60 = 8.66 ohms. Being positive
    // it reads as an inductance: 8.66 / (2 pi 1000) = 1.38 mH.
    doc_->m_measured.frequency[1] = 1000;
    doc_->m_measured.magnitude[1] = 10;
    doc_->m_measured.phase[1] = 60;
    CDlgImpReport dialog(nullptr, doc_->m_measured);
    EXPECT_EQ(dialog.Lines().reactive, "L = 1.38 mH");
    EXPECT_EQ(dialog.Lines().frequency, "F = 1000.00 Hz");
}

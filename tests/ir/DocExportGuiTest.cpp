// Exports through the document: the files written, the decimal-separator rule of the CSV
// file as the options dialog sets it, and files that cannot be created.
#include "DocImportGuiFixture.h"

#include "ui/CsvFormatDlg.h"
#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"

#include <wx/choice.h>

#include <functional>

namespace {

// Three samples at 2 kHz: the second lies at t = 0.5 ms.
void PutThreeSampleRecord(CRtaDoc& doc) {
    // Assigning the header replaces the whole structure, so the count and the record kind must be
    // set after it, not before.
    doc.Header = NewDocumentHeader(2000, false, 0.0f);
    doc.Header.NumSamples = 3;
    doc.Header.RecordKind = kRecordImpulseResponse;
    // The three values are exact binary fractions (1, -1/4, 1/8), so their printed digits involve
    // no rounding and the exports can be compared as exact text. NumSamples = 3 bounds the tables;
    // the rest of the buffer is left as it was.
    doc.Samples[0] = 1.0f;
    doc.Samples[1] = -0.25f;
    doc.Samples[2] = 0.125f;
}

// Saves two settings on construction and puts them back on destruction. They are reached through
// free functions and outlive a test, so without this a failed assertion or an early return would
// pass the changed separator on to later tests.
class SeparatorSetting {
public:
    SeparatorSetting() : saved_(GetDecimalSeparatorChar()), savedPolicy_(GetOnLoadCursorPosFlag()) {}
    ~SeparatorSetting() {
        SetDecimalSeparatorChar(saved_);
        SetOnLoadCursorPosFlag(savedPolicy_);
    }

private:
    int saved_;
    int savedPolicy_;
};

}  // namespace

TEST_F(DocFileCommands, ExportsWriteTheTablesAndLeaveTheDocument) {
    PutThreeSampleRecord(*doc_);
    // Starts from a known unmodified state, so that the IsModified check below catches an export
    // that marks the document.
    doc_->Modify(false);
    const DocSnapshot before(*doc_);
    struct Case { const char* name; std::function<void(CRtaDoc&, const wxString&)> run; std::string content; };
    // The time column is index / rate: sample 1 lies at 1 / 2000 = 5.0E-04 s and sample 2 at 2 /
    // 2000 = 1.0E-03 s. The MLSSA form has no time column; it gives the step once in milliseconds
    // (1000 / 2000 = 0.5), then the count, then the bare values.
    const Case cases[] = {
        {"text", [](CRtaDoc& d, const wxString& p) { d.ExportText(p); },
         "Impulse reponse\r\nNumpoints = 3\r\nSamplingRate = 2000 Hz\r\nTime(s)       Amplitude(V)\r\n"
         "0.000000E+00   1.000000E+00\r\n5.000000E-04   -2.500000E-01\r\n1.000000E-03   1.250000E-01\r\n"},
        {"csv", [](CRtaDoc& d, const wxString& p) { d.ExportCsv(p); },
         "Impulse reponse\r\nNumpoints,  3\r\nSamplingRate(Hz), 2000\r\nTime(s), Amplitude(V)\r\n"
         "0.000000E+00, 1.000000E+00\r\n5.000000E-04, -2.500000E-01\r\n1.000000E-03, 1.250000E-01\r\n"},
        {"mlssa", [](CRtaDoc& d, const wxString& p) { d.ExportMlssaText(p); },
         " 0\r\n 0.500000\r\n 3\r\n 1.000000E+00\r\n -2.500000E-01\r\n 1.250000E-01\r\n Impulse reponse (V/V)\r\n"},
    };
    // Must be constructed before the separator is set, or it would save the test's own value.
    const SeparatorSetting restore;
    SetDecimalSeparatorChar('.');
    for (const Case& c : cases) {
        RecordingMessages messages;
        const auto path = folder_ / (std::string(c.name) + ".out");
        c.run(*doc_, wxString(path.string()));
        EXPECT_TRUE(messages.shown.empty()) << c.name;
        // The whole file is compared, so line ends, padding and the final CR LF count as well.
        EXPECT_EQ(ReadWholeFile(path), c.content) << c.name;
        EXPECT_TRUE(before.SameAs(*doc_)) << c.name;
        EXPECT_FALSE(doc_->IsModified()) << c.name;
    }
}

TEST_F(DocFileCommands, CsvFollowsTheSeparatorChosenInTheOptionsDialog) {
    PutThreeSampleRecord(*doc_);
    const SeparatorSetting restore;
    // With a comma as decimal mark the fields are split by semicolons, in the heading lines too;
    // otherwise "5,000000E-04, -2,500000E-01" could not be split into two columns.
    SetDecimalSeparatorChar(',');
    const auto path = folder_ / "table.csv";
    doc_->ExportCsv(wxString(path.string()));
    EXPECT_EQ(ReadWholeFile(path),
              "Impulse reponse\r\nNumpoints;  3\r\nSamplingRate(Hz); 2000\r\nTime(s); Amplitude(V)\r\n"
              "0,000000E+00; 1,000000E+00\r\n5,000000E-04; -2,500000E-01\r\n1,000000E-03; 1,250000E-01\r\n");

    // The options command opens the dialog on the comma; choosing the dot brings points back.
    int shownIndex = -1;
    // Queued before the command is sent, because the command does not return until the modal
    // dialog closes. The dialog's own event loop runs this function.
    wxTheApp->CallAfter([&shownIndex] {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = wxDynamicCast(window, CCSVformat); dialog && dialog->IsModal()) {
                auto* separator = wxDynamicCast(dialog->FindWindow(IDC_CSV_SEPARATOR), wxChoice);
                shownIndex = separator->GetSelection();
                // Setting the selection from code sends no event, so the choice takes effect
                // through the OK click that follows. Row 0 is the dot and row 1 the comma.
                separator->SetSelection(0);
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                dialog->GetEventHandler()->ProcessEvent(click);
            }
        }
    });
    EXPECT_TRUE(Command(ID_OPTIONS_CSV_FORMAT));
    // The index was read before it was changed, so 1 shows that the dialog opened on the current
    // setting. It would still be -1 had no dialog appeared.
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(GetDecimalSeparatorChar(), '.');
    // Writes over the comma version at the same path, so the dotted lines found below can only
    // come from this export.
    doc_->ExportCsv(wxString(path.string()));
    const std::string dotted = ReadWholeFile(path);
    EXPECT_NE(dotted.find("\r\nNumpoints,  3\r\nSamplingRate(Hz), 2000\r\n"), std::string::npos);
    EXPECT_NE(dotted.find("\r\n5.000000E-04, -2.500000E-01\r\n"), std::string::npos);
}

TEST_F(DocFileCommands, FilesThatCannotBeCreatedAreReported) {
    // Gives the exports real data, so that an empty record cannot be the cause of the message.
    PutThreeSampleRecord(*doc_);
    // A folder path below a plain file cannot hold a file.
    const wxString blocked(Place("plain", "plain.txt") + "/out.txt");
    struct Case { std::function<void(CRtaDoc&, const wxString&)> run; const char* message; };
    const Case cases[] = {
        {[](CRtaDoc& d, const wxString& p) { d.ExportText(p); }, "Can't create the file!"},
        {[](CRtaDoc& d, const wxString& p) { d.ExportCsv(p); }, "Can't create the file!"},
        {[](CRtaDoc& d, const wxString& p) { d.ExportMlssaText(p); }, "Can't create the file"},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        c.run(*doc_, blocked);
        // Comparing the whole list checks the exact wording and also that no second message
        // follows.
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
    }
}

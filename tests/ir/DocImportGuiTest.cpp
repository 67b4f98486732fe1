// Imports through the document: an accepted file replaces record, header and note and names
// the document; a refused one leaves everything as it was. Also the channel dialog.
#include "DocImportGuiFixture.h"

#include "ir/ImportChannelDlg.h"
#include "support/RecordingMessages.h"

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>

// Completes the declaration in the fixture header, so that the document template can create the
// view by its class information in the tests that share the fixture.
wxIMPLEMENT_DYNAMIC_CLASS(ImportCountingView, wxView);

namespace {

using ImportCommand = std::function<void(CRtaDoc&, const wxString&)>;

// The import methods are wrapped in one common signature so that a case table can point at them
// and a single loop can run them. The two text imports call the same method and differ only in the
// flag, which makes the record an impulse response (kind 1) or a signal (kind 0).
const ImportCommand kImportTim = [](CRtaDoc& doc, const wxString& path) { doc.ImportTim(path); };
const ImportCommand kImportWmb = [](CRtaDoc& doc, const wxString& path) { doc.ImportWmb(path); };
const ImportCommand kImportMlssa = [](CRtaDoc& doc, const wxString& path) { doc.ImportMlssaText(path); };
const ImportCommand kImportTextIr = [](CRtaDoc& doc, const wxString& path) { doc.ImportTimeAmplitudeText(path, true); };
const ImportCommand kImportTextSignal = [](CRtaDoc& doc, const wxString& path) {
    doc.ImportTimeAmplitudeText(path, false);
};

}  // namespace

TEST_F(DocFileCommands, AcceptedImportsReplaceTheRecordAndNameTheDocument) {
    // The count is the number of samples the file itself supplies, not the length of the record
    // after the import. A null document name marks the text imports, which give the document a
    // title but no file name.
    struct Case {
        const char* name; const ImportCommand* import; const char* fixture; const char* file; const char* document;
        int rate; int kind; float sample0; int count;
    };
    const Case cases[] = {
        {"tim", &kImportTim, "import_ir100.tim", "woofer.tim", "woofer.pir", 48000, 1, -0.375f, 100},
        {"wmb", &kImportWmb, "import_v3.wmb", "hall.wmb", "hall.pir", 48000, 1, -0.375f, 10},
        {"mlssa", &kImportMlssa, "import_mlssa.txt", "probe.txt", "probe.pir", 44100, 1, 0.5f, 5},
        {"text ir", &kImportTextIr, "import_time_amplitude.txt", "table.txt", nullptr, 10000, 1, 0.5f, 5},
        {"text signal", &kImportTextSignal, "import_time_amplitude.txt", "table.txt", nullptr, 10000, 0, 0.5f, 5},
    };
    for (const Case& c : cases) {
        // Something of the previous record everywhere, and a modified document.
        std::fill_n(doc_->Samples, kPirMaxSamples, 0.75f);
        doc_->Note = "previous";
        // The old marker must differ from the -1 expected later, or a marker that was never reset
        // would go unnoticed.
        doc_->Header.MarkerPos = 7;
        // Set so that the check for an unmodified document proves that the import cleared the
        // flag.
        doc_->Modify(true);
        // The view's counter runs on through the cases, so each case compares against its own
        // starting value.
        const int updates = view_->updates;
        RecordingMessages messages;
        const wxString path = Place(PirFixture(c.fixture), c.file);

        (*c.import)(*doc_, path);

        EXPECT_TRUE(messages.shown.empty()) << c.name;
        EXPECT_GT(view_->updates, updates) << c.name;
        EXPECT_FALSE(doc_->IsModified()) << c.name;
        EXPECT_EQ(doc_->Header.SampleRate, c.rate) << c.name;
        EXPECT_EQ(doc_->Header.RecordKind, c.kind) << c.name;
        EXPECT_EQ(doc_->Header.MarkerPos, -1) << c.name;
        // Short files are filled up to 2048 samples: the 100 samples of the .tim file and the 5 of
        // the text table give the same length.
        EXPECT_EQ(doc_->Header.NumSamples, 2048) << c.name;
        EXPECT_EQ(doc_->Samples[0], c.sample0) << c.name;
        // From the last file sample to the end of the buffer there must be zeros. For the .tim
        // case that is kPirMaxSamples - 100 of them; a single 0.75 left from the fill above would
        // make the count too small.
        EXPECT_EQ(std::count(doc_->Samples + c.count, doc_->Samples + kPirMaxSamples, 0.0f), kPirMaxSamples - c.count)
            << c.name;
        // The note has to contain the full path of the source file.
        EXPECT_NE(doc_->Note.find(path.utf8_string()), std::string::npos) << c.name;
        if (c.document) {
            // The name keeps the folder and stem of the imported file and takes the document's
            // extension: woofer.tim becomes woofer.pir. The imported file itself is therefore not
            // the target of a later Save.
            EXPECT_EQ(doc_->GetFilename(), wxString((folder_ / c.document).string())) << c.name;
            EXPECT_EQ(doc_->GetTitle(), c.document) << c.name;
            EXPECT_EQ(view_->shownName, c.document) << c.name;
        } else {
            // Only a title: no path in the working folder for a later Save to write to.
            EXPECT_EQ(doc_->GetFilename(), "") << c.name;
            EXPECT_EQ(doc_->GetTitle(), "Imported.pir") << c.name;
            EXPECT_EQ(view_->shownName, "Imported.pir") << c.name;
        }
        // An import is not an opened file.
        EXPECT_EQ(manager_->GetHistoryFilesCount(), 0u) << c.name;
        // While this flag is false, wxDocument::Save goes through Save As, even for an unmodified
        // document. The next test relies on that.
        EXPECT_FALSE(doc_->GetDocumentSaved()) << c.name;
    }
}

namespace {

// Answers every file dialog with Cancel, keeping what it proposed.
class SaveDialogRecorder : public wxModalDialogHook {
public:
    SaveDialogRecorder() { Register(); }
    ~SaveDialogRecorder() override { Unregister(); }
    // Cancelling at this point makes Save As stop before a file is written. Dialogs that are not
    // file dialogs run normally.
    int Enter(wxDialog* dialog) override {
        auto* files = wxDynamicCast(dialog, wxFileDialog);
        if (!files)
            return wxID_NONE;
        ++shown;
        save = files->HasFlag(wxFD_SAVE);
        name = files->GetFilename();
        directory = files->GetDirectory();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    bool save = false;
    wxString name, directory;
};

}  // namespace

// The first Save after an import asks for a name, proposing the imported file's name beside
// it, or none for the text imports, which have no file name of their own; Cancel writes
// nothing.
TEST_F(DocFileCommands, FirstSaveAfterAnImportAsksForAName) {
    struct Case { const char* name; const ImportCommand* import; const char* fixture; const char* file; const char* proposed; };
    const Case cases[] = {
        {"tim", &kImportTim, "import_ir100.tim", "woofer.tim", "woofer.pir"},
        {"text ir", &kImportTextIr, "import_time_amplitude.txt", "table.txt", ""},
        {"text signal", &kImportTextSignal, "import_time_amplitude.txt", "table.txt", ""},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        (*c.import)(*doc_, Place(PirFixture(c.fixture), c.file));
        // If the import was refused, the Save below would say nothing about imports, so the test
        // stops here.
        ASSERT_TRUE(messages.shown.empty()) << c.name;
        // Counted after the source file was placed, so that a file written by the Save is the only
        // thing that can raise the number. Advancing an iterator uses it up, which is why a new
        // one is built for the second count.
        const auto before = std::distance(std::filesystem::directory_iterator(folder_.Path()),
                                          std::filesystem::directory_iterator());
        SaveDialogRecorder dialogs;
        Command(wxID_SAVE);
        EXPECT_EQ(dialogs.shown, 1) << c.name;
        EXPECT_TRUE(dialogs.save) << c.name;
        // The text imports expect an empty proposal, not their title "Imported.pir".
        EXPECT_EQ(dialogs.name, c.proposed) << c.name;
        // An empty proposal skips the folder check, since no folder goes with a document that has
        // no file name.
        if (*c.proposed) {
            // Compared as directories rather than strings, so that a trailing separator makes no
            // difference.
            EXPECT_TRUE(wxFileName::DirName(dialogs.directory).SameAs(wxFileName::DirName(folder_.Path().string())))
                << c.name;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                                std::filesystem::directory_iterator()), before) << c.name;
        // A relative path, so this looks in the working folder, where a Save that used the bare
        // title would have put its file.
        EXPECT_FALSE(std::filesystem::exists("Imported.pir")) << c.name;
    }
}

TEST_F(DocFileCommands, RefusedImportsLeaveTheDocumentAsItWas) {
    // The starting document has a name and a note of its own, so that losing either one would
    // show.
    ASSERT_TRUE(manager_->CreateDocument(Place(PirFixture("current_note.pir"), "kept.pir"), wxDOC_SILENT));
    const wxString keptName = doc_->GetFilename();
    const std::string tim = PirFixture("import_ir100.tim");
    struct Case { const char* name; const ImportCommand* import; std::string bytes; const char* message; };
    const Case cases[] = {
        {"tim magic", &kImportTim, Patched(tim, 0, 0), "Error: Not valid .TIM file!"},
        {"tim huge count", &kImportTim, Patched(tim, 10, 0x7fffffff), "Error: Unaceptable number of samples in .TIM file!"},
        {"tim truncated", &kImportTim, Truncated(tim, 100), "Bad data read from .tim file"},
        {"wmb version", &kImportWmb, Patched(PirFixture("import_v4.wmb"), 4, 9), "Error: Illegal version of .WMB file."},
        {"wmb negative count", &kImportWmb, Patched(PirFixture("import_v4.wmb"), 184, -1), "Bad data read from .wmb file"},
        {"mlssa first line", &kImportMlssa, "5\n", "This is not MLSSA ASCII IR file. Must start with char 0!"},
        {"mlssa short", &kImportMlssa, "0\n0.02\n10\n1\n", "Error: wrong number of data points!"},
        {"text lexical", &kImportTextIr, "0 1\n0.001 x\n", "Lexical error in line 2!"},
        {"text rate", &kImportTextSignal, "0 1\n1 1\n", "Error reading ASCII file - sample rate out of range!"},
    };
    for (const Case& c : cases) {
        // Both states are needed: starting unmodified catches a refusal that sets the flag,
        // starting modified catches one that clears it.
        for (bool modified : {false, true}) {
            // Must come before the snapshot, so that the snapshot describes the state the import
            // starts from.
            doc_->Modify(modified);
            const DocSnapshot before(*doc_);
            const int updates = view_->updates;
            RecordingMessages messages;
            (*c.import)(*doc_, Place(c.bytes, "damaged.bin"));
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
            EXPECT_TRUE(before.SameAs(*doc_)) << c.name;
            EXPECT_EQ(doc_->GetFilename(), keptName) << c.name;
            EXPECT_EQ(doc_->IsModified(), modified) << c.name;
            // The file was opened, so the views are brought up to date all the same.
            EXPECT_GT(view_->updates, updates) << c.name;
        }
    }
}

TEST_F(DocFileCommands, MissingFilesAreReportedAndChangeNothing) {
    // The name is never created in the test folder, so opening it has to fail.
    const wxString missing((folder_ / "missing").string());
    struct Case { const ImportCommand* import; const char* message; };
    // The wording differs between the import methods and is compared exactly. The signal variant
    // of the text import is not listed, as it runs the same method as the impulse response
    // variant.
    for (Case c : {Case{&kImportTim, "Can't open the file"}, Case{&kImportWmb, "Can't open the file"},
                   Case{&kImportMlssa, "Cant open file"}, Case{&kImportTextIr, "Cant open file"}}) {
        const DocSnapshot before(*doc_);
        const int updates = view_->updates;
        RecordingMessages messages;
        (*c.import)(*doc_, missing);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_TRUE(before.SameAs(*doc_));
        // Here the count must stay equal, unlike after a refused file: nothing was opened, so the
        // views are not told to update.
        EXPECT_EQ(view_->updates, updates);
    }
}

namespace {

// Runs the dialog modally; `drive` acts on it once it shows.
int RunImportChannelDialog(CImportChDlg& dialog, const std::function<void(CImportChDlg&)>& drive) {
    // Queued first, because ShowModal blocks until the dialog ends and its event loop runs the
    // queued call. The dialog can be captured by reference, since it outlives that loop; the
    // function is copied. The drive function has to close the dialog, or ShowModal never returns.
    wxTheApp->CallAfter([&dialog, drive] { drive(dialog); });
    return dialog.ShowModal();
}

// Gives null when the control is missing or of another type.
wxChoice* ChannelList(wxDialog& dialog) {
    return wxDynamicCast(dialog.FindWindow(IDC_IMPORT_CHANNEL), wxChoice);
}

wxTextCtrl* StartFrameEdit(wxDialog& dialog) {
    return wxDynamicCast(dialog.FindWindow(IDC_IMPORT_START_FRAME), wxTextCtrl);
}

void ClickOk(wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    // The event names the OK button as its source, as a real click would. It is processed at once,
    // so on return the dialog has either accepted the input or refused it.
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.GetEventHandler()->ProcessEvent(click);
}

void PressEscape(wxDialog& dialog) {
    // Dialogs look for Escape in the char hook event, not in a plain key press. The key code is a
    // public member with no setter, hence the direct assignment.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

}  // namespace

TEST(ImportChannelDialog, OffersTheChannelsWithTheFirstSelected) {
    struct Case { int channels; std::vector<std::string> items; };
    // A single channel is called "Mono". With more, the first two carry a side name and the rest a
    // bare number counted from 0, so the row index equals the channel index.
    const Case cases[] = {
        {1, {"Mono"}},
        {2, {"0-Left", "1-Right"}},
        {6, {"0-Left", "1-Right", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        // The dialog is never shown: its controls must already be filled once the constructor
        // returns.
        CImportChDlg dialog(c.channels, nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Import from .wav file");
        wxChoice* list = ChannelList(dialog);
        ASSERT_NE(list, nullptr);
        std::vector<std::string> items;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetString(i).utf8_string());
        EXPECT_EQ(items, c.items) << c.channels;
        EXPECT_EQ(list->GetSelection(), 0) << c.channels;
        EXPECT_EQ(StartFrameEdit(dialog)->GetValue(), "0");
        EXPECT_EQ(dialog.ChannelCount, c.channels);
    }
}

TEST(ImportChannelDialog, OkTakesTheControlsAndEscapeCancels) {
    CImportChDlg chosen(6, nullptr);
    const int okResult = RunImportChannelDialog(chosen, [](CImportChDlg& dialog) {
        // Row 4 is channel 4, counting from 0. The blanks around 48000 must be accepted and
        // ignored.
        ChannelList(dialog)->SetSelection(4);
        StartFrameEdit(dialog)->SetValue(" 48000 ");
        ClickOk(dialog);
    });
    EXPECT_EQ(okResult, wxID_OK);
    EXPECT_EQ(chosen.SelChannel, 4);
    EXPECT_EQ(chosen.StartFrame, 48000);

    CImportChDlg escaped(6, nullptr);
    const int escResult = RunImportChannelDialog(escaped, [](CImportChDlg& dialog) {
        // The controls are changed before Escape, so the zeros checked below prove that cancelling
        // does not carry them over into the members.
        ChannelList(dialog)->SetSelection(3);
        StartFrameEdit(dialog)->SetValue("1000");
        PressEscape(dialog);
    });
    EXPECT_EQ(escResult, wxID_CANCEL);
    EXPECT_EQ(escaped.SelChannel, 0);
    EXPECT_EQ(escaped.StartFrame, 0);
}

TEST(ImportChannelDialog, RefusesAStartThatIsNotAFrameNumberAndStaysOpen) {
    struct Case { const char* text; const char* message; };
    // "99999999999" is made of digits but exceeds 2147483647, and gets the same message as text
    // that is no number. "-5" can be read as an integer and fails the range check instead, so it
    // gets the message that names the limits.
    for (Case c : {Case{"12a", "Please enter an integer."}, Case{"", "Please enter an integer."},
                   Case{"99999999999", "Please enter an integer."},
                   Case{"-5", "Please enter an integer between 0 and 2147483647."}}) {
        RecordingMessages messages;
        CImportChDlg dialog(2, nullptr);
        bool stayedOpen = false;
        // Capturing locals by reference works because the function runs inside ShowModal, before
        // this scope ends.
        const int result = RunImportChannelDialog(dialog, [&](CImportChDlg& shown) {
            StartFrameEdit(shown)->SetValue(c.text);
            ClickOk(shown);
            // Read between the two clicks: a dialog that had accepted the bad text would no longer
            // be modal. The second OK, with 7, then closes it and must add no message.
            stayedOpen = shown.IsModal();
            StartFrameEdit(shown)->SetValue("7");
            ClickOk(shown);
        });
        EXPECT_TRUE(stayedOpen) << c.text;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(result, wxID_OK) << c.text;
        EXPECT_EQ(dialog.StartFrame, 7) << c.text;
    }
}

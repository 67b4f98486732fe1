// The import and export menu commands reach the document, ask for a file with their own
// filter and proposed name, and end without a trace when the file dialog is cancelled.
#include "DocImportGuiFixture.h"

#include "support/RecordingMessages.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <filesystem>

namespace {

// Cancels every file dialog and records what it would have shown.
class FileDialogRecorder : public wxModalDialogHook {
public:
    // The hook works from construction to destruction, so its scope must enclose the command under
    // test and end before another recorder takes over.
    FileDialogRecorder() { Register(); }
    ~FileDialogRecorder() override { Unregister(); }
    // wxWidgets calls this at the start of ShowModal. Returning wxID_NONE lets the dialog run as
    // usual; another value becomes the result of ShowModal and the dialog never appears, so the
    // test needs no user and no queued click.
    int Enter(wxDialog* dialog) override {
        auto* files = wxDynamicCast(dialog, wxFileDialog);
        if (!files)
            return wxID_NONE;
        // The count tells one dialog from none or several. The other fields are overwritten by a
        // later dialog and are copied here, since the dialog belongs to the caller and is not
        // kept.
        ++shown;
        wildcard = files->GetWildcard();
        name = files->GetFilename();
        directory = files->GetDirectory();
        save = files->HasFlag(wxFD_SAVE);
        overwritePrompt = files->HasFlag(wxFD_OVERWRITE_PROMPT);
        mustExist = files->HasFlag(wxFD_FILE_MUST_EXIST);
        return wxID_CANCEL;
    }

    int shown = 0;
    wxString wildcard, name, directory;
    bool save = false, overwritePrompt = false, mustExist = false;
};

}  // namespace

TEST_F(DocFileCommands, MenuCommandsAskForTheirFileAndCancelLeavesEverything) {
    // The save column also gives the expected overwrite prompt: the exports ask before replacing a
    // file, the imports do not. Of the imports, only the two WAV commands demand that the file
    // exists.
    struct Case { int id; const char* wildcard; bool save; bool mustExist; };
    const Case cases[] = {
        {ID_FILE_IMPORT_WAV, "Microsoft .wav Files (*.wav)|*.wav", false, true},
        {ID_FILE_IMPORT_SIGNAL_WAV, "Microsoft .wav Files (*.wav)|*.wav", false, true},
        {ID_FILE_IMPORT_TXT, "Time-amplitude .txt Files (*.txt)|*.txt", false, false},
        {ID_FILE_IMPORT_SIGNAL_TXT, "Time-amplitude .txt Files (*.txt)|*.txt", false, false},
        {ID_FILE_IMPORT_WMB, "WinMLS .wmb Files (*.wmb)|*.wmb", false, false},
        {ID_FILE_IMPORT_TIM, "MLSSA .tim Files (*.tim)|*.tim", false, false},
        {ID_FILE_IMPORT_MLSSA, "MLSSA .txt Files (*.txt)|*.txt", false, false},
        {ID_FILE_EXPORT_TXT, "Txt Files (*.txt)|*.txt", true, false},
        {ID_FILE_EXPORT_CSV, "CSV Excel Files (*.csv)|*.csv", true, false},
        {ID_FILE_EXPORT_MLSSA, "MLSSA ASCII Files (*.txt)|*.txt", true, false},
        {ID_FILE_EXPORT_WAV_PCM16, ".wav Files (*.wav)|*.wav", true, false},
        {ID_FILE_EXPORT_WAV_FLOAT, ".wav Files (*.wav)|*.wav", true, false},
    };
    // One snapshot serves the whole loop, since no command may change the document; a change made
    // by one case would also show in the cases after it.
    const DocSnapshot before(*doc_);
    const wxString name = doc_->GetFilename();
    for (const Case& c : cases) {
        FileDialogRecorder recorder;
        RecordingMessages messages;
        // True means that a handler took the command, even though its dialog was cancelled.
        EXPECT_TRUE(Command(c.id)) << c.id;
        EXPECT_EQ(recorder.shown, 1) << c.id;
        EXPECT_EQ(recorder.wildcard, c.wildcard) << c.id;
        EXPECT_EQ(recorder.save, c.save) << c.id;
        EXPECT_EQ(recorder.overwritePrompt, c.save) << c.id;
        EXPECT_EQ(recorder.mustExist, c.mustExist) << c.id;
        EXPECT_TRUE(messages.shown.empty()) << c.id;
        EXPECT_TRUE(before.SameAs(*doc_)) << c.id;
        EXPECT_EQ(doc_->GetFilename(), name) << c.id;
    }
    // Nothing is placed in the folder during this test, so a file found here could only have been
    // left by a cancelled command.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(DocFileCommands, ExportsProposeTheDocumentsNameWithTheirExtension) {
    // A new document has no name of its own: only the extension is proposed.
    struct Case { int id; const char* forNew; const char* forHall; };
    const Case cases[] = {
        {ID_FILE_EXPORT_TXT, ".txt", "hall.txt"},
        {ID_FILE_EXPORT_CSV, ".csv", "hall.csv"},
        {ID_FILE_EXPORT_MLSSA, ".txt", "hall-mlssa.txt"},
        {ID_FILE_EXPORT_WAV_PCM16, ".wav", "hall.wav"},
        {ID_FILE_EXPORT_WAV_FLOAT, ".wav", "hall.wav"},
    };
    // This round must run first, while the document still has no name.
    for (const Case& c : cases) {
        FileDialogRecorder recorder;
        Command(c.id);
        EXPECT_EQ(recorder.name, c.forNew) << c.id;
    }
    // Opens a named document from the test folder; wxDOC_SILENT keeps the manager from asking for
    // a path.
    ASSERT_TRUE(manager_->CreateDocument(Place(PirFixture("current_note.pir"), "hall.pir"), wxDOC_SILENT));
    for (const Case& c : cases) {
        FileDialogRecorder recorder;
        Command(c.id);
        // The suffix in "hall-mlssa.txt" keeps the MLSSA proposal apart from the plain text one,
        // which has the same extension. The two WAV exports share "hall.wav".
        EXPECT_EQ(recorder.name, c.forHall) << c.id;
        EXPECT_EQ(recorder.directory, wxString(folder_.Path().string())) << c.id;
    }
}

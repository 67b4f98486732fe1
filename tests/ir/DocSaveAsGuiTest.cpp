// Save As and the exports answered through the toolkit's own file chooser: a name typed with
// or without the file type's extension gives one file that carries it once, and the document
// and its window take that name.
#include "tests/core/PirTestBytes.h"

#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "support/FileChooserTyping.h"
#include "support/RecordingMessages.h"
#include "support/SingleDocumentTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Every test starts with one open document, hall.pir in folder_, whose bytes are those of
// current_note.pir; the cases save or export it into subfolders of that folder.
class DocSaveAsGui : public SingleDocumentTest<CRtaDoc> {
protected:
    void SetUp() override {
        // The buffers are global and can outlive a test, so they are allocated only when they do
        // not exist yet.
        ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
        MakeDocument("Kelvo Files (*.pir)", "pir", "Kelvo.Document", "Kelvo.View");
        ASSERT_TRUE(Open(Write("hall.pir", PirFixture("current_note.pir"))));
    }
    // A folder of its own for each case, so that what a case wrote is all the folder holds.
    std::filesystem::path CaseFolder(const std::string& name) {
        const std::filesystem::path folder = folder_ / name;
        std::filesystem::create_directory(folder);
        return folder;
    }
};

// A directory is iterated in no specified order; a set makes the comparison independent of it.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST_F(DocSaveAsGui, NameTypedWithOrWithoutItsExtensionIsSavedWithItOnce) {
    struct Case { const char* typed; const char* saved; };
    int n = 0;
    // An extension counts as present whatever its case, so job.PIR stays as typed. In take.v2 the
    // part after the dot is not the file type's, so it is kept and .pir follows it.
    for (Case c : {Case{"job.pir", "job.pir"}, Case{"job", "job.pir"}, Case{"job.PIR", "job.PIR"},
                   Case{"take.v2", "take.v2.pir"}}) {
        const std::filesystem::path folder = CaseFolder("save" + std::to_string(n++));
        const wxString expected = wxString::FromUTF8((folder / c.saved).string());
        // Must exist before the command runs, because the chooser opens and is answered inside
        // Command.
        FileChooserTyping typing(folder, c.typed);
        RecordingMessages messages;
        EXPECT_TRUE(Command(wxID_SAVEAS)) << c.typed;
        EXPECT_EQ(typing.answered, 1) << c.typed;
        EXPECT_EQ(typing.wildcard, "Kelvo Files (*.pir)|*.pir") << c.typed;
        // Comparing the whole folder also catches a second file, such as job.pir.pir beside
        // job.pir.
        EXPECT_EQ(FileNames(folder), std::set<std::string>{c.saved}) << c.typed;
        // Saving a document just opened and not edited has to reproduce the fixture byte for byte.
        EXPECT_EQ(ReadWholeFile(folder / c.saved), PirFixture("current_note.pir")) << c.typed;
        EXPECT_EQ(doc_->GetFilename(), expected) << c.typed;
        EXPECT_EQ(doc_->GetTitle(), c.saved) << c.typed;
        EXPECT_EQ(view_->shownName, c.saved) << c.typed;  // the window's title
        EXPECT_TRUE(messages.shown.empty()) << c.typed;
    }
    // Entry 0 is the latest file. The cases count from 0, so the fourth and last one, take.v2, was
    // saved in save3.
    EXPECT_EQ(manager_->GetHistoryFile(0), wxString::FromUTF8((folder_ / "save3" / "take.v2.pir").string()));
}

TEST_F(DocSaveAsGui, ExportsAddTheirExtensionOnlyWhereItIsMissing) {
    struct Case { int id; const char* typed; const char* written; };
    int n = 0;
    // Another export's extension does not count as this one's: c.txt exported as CSV becomes
    // c.txt.csv, while c.CSV is left alone.
    for (Case c : {Case{ID_FILE_EXPORT_TXT, "t", "t.txt"}, Case{ID_FILE_EXPORT_TXT, "t.txt", "t.txt"},
                   Case{ID_FILE_EXPORT_CSV, "c.CSV", "c.CSV"}, Case{ID_FILE_EXPORT_CSV, "c.txt", "c.txt.csv"},
                   Case{ID_FILE_EXPORT_MLSSA, "m", "m.txt"}, Case{ID_FILE_EXPORT_WAV_PCM16, "w.wav", "w.wav"},
                   Case{ID_FILE_EXPORT_WAV_FLOAT, "w", "w.wav"}}) {
        const std::filesystem::path folder = CaseFolder("export" + std::to_string(n++));
        FileChooserTyping typing(folder, c.typed);
        EXPECT_TRUE(Command(c.id)) << c.typed;
        EXPECT_EQ(typing.answered, 1) << c.typed;
        EXPECT_EQ(FileNames(folder), std::set<std::string>{c.written}) << c.id << " " << c.typed;
    }
    EXPECT_EQ(doc_->GetFilename(), wxString::FromUTF8((folder_ / "hall.pir").string()));  // exports rename nothing
}

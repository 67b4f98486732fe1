// Dunx's document on the framework: a .zcv that is refused halfway is not opened (name, curve
// and notes stay), an accepted one is, saving writes the bytes that load back, and the Edit
// commands reach the document with the overlay operations enabled only with an overlay. Open's
// chooser names the file type once.
#include "impedance/ZcvBytes.h"

#include "dunx/DunxDoc.h"
#include "support/GtkProbe.h"
#include "support/RecordingMessages.h"
#include "support/SingleDocumentTest.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <string>
#include <vector>

namespace {

// Drives one document through framework commands and checks the state they leave. SetUp makes it
// anew for each test. The tests then write .zcv bytes to files, open them and read back the
// document's fields, the messages shown or which commands are enabled. File choosers are answered
// by a modal hook, so no test waits for a user.
class DunxDocGui : public SingleDocumentTest<CDunxDoc> {
protected:
    void SetUp() override {
        MakeDocument("Impedance Files (*.zcv)", "zcv", "Dunx.Document", "Dunx.View");
    }
};

// Reads the file types the next file chooser lists, by the names the toolkit shows, and
// cancels the chooser before it shows.
class ChooserFilterNames : public wxModalDialogHook {
public:
    // The hook counts from construction to destruction, so the object must be alive before the
    // command that opens the chooser.
    ChooserFilterNames() { Register(); }
    ~ChooserFilterNames() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        // wxID_NONE lets a dialog that is not a file chooser show as usual, and it is not counted.
        auto* chooser = wxDynamicCast(dialog, wxFileDialog);
        if (!chooser)
            return wxID_NONE;
        ++shown;
        // The list is read through this struct, so its two pointers must keep the order of GSList:
        // data, then next.
        struct Node {  // GLib's singly linked list
            void* data;
            Node* next;
        };
        // Looked up at run time, once per process. If one is missing, names stays empty while
        // shown still counts, so the test fails on the names and not on a null call.
        static const auto list = gtkprobe::Lookup<Node* (*)(void*)>("gtk_file_chooser_list_filters");
        static const auto name = gtkprobe::Lookup<const char* (*)(void*)>("gtk_file_filter_get_name");
        static const auto free = gtkprobe::Lookup<void (*)(Node*)>("g_slist_free");
        if (list && name && free) {
            Node* filters = list(chooser->GetHandle());
            for (Node* node = filters; node; node = node->next)
                names.push_back(name(node->data) ? name(node->data) : "");
            // Frees the list's cells only; the filters and their names still belong to the
            // chooser.
            free(filters);
        }
        // Anything but wxID_NONE becomes ShowModal's result without the dialog appearing.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    std::vector<std::string> names;
};

}  // namespace

TEST_F(DunxDocGui, OpenNamesTheFileTypeWithItsPatternOnce) {
    ChooserFilterNames chooser;
    Command(wxID_OPEN);
    ASSERT_EQ(chooser.shown, 1);
    // The description already holds the pattern, so a chooser that appended it again would list it
    // twice.
    EXPECT_EQ(chooser.names, std::vector<std::string>{"Impedance Files (*.zcv)"});
}

TEST_F(DunxDocGui, RefusedFileIsNotOpenedAndTheDocumentStays) {
    ASSERT_TRUE(Open(Write("first.zcv", CurrentZcv(12, 4, "first notes"))));
    EXPECT_EQ(doc_->GetUserReadableName(), "first.zcv");
    EXPECT_EQ(doc_->m_measured.count, 12);
    std::string cut = CurrentZcv(40, 0, "second");
    // Keeps 268 bytes of a file written for 40 points, so it ends before the curve it announces.
    cut.resize(28 + 12 * 20);
    // The first element spells out the pair type because the braced ones after it cannot be
    // deduced.
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"cut.zcv", cut}, {"big.zcv", CurrentZcv(1001)},
                                      {"other.zcv", "ZCVA" + CurrentZcv(3).substr(4)}}) {
        // A new recorder for each file, so the count of one message is per refusal.
        RecordingMessages messages;
        Open(Write(name, bytes));
        EXPECT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_EQ(doc_->GetUserReadableName(), "first.zcv") << name;
        EXPECT_EQ(doc_->m_measured.count, 12) << name;
        EXPECT_EQ(doc_->m_measured.cursor, 4) << name;
        EXPECT_EQ(doc_->m_notes, "first notes") << name;
    }
}

TEST_F(DunxDocGui, SaveWritesWhatOpenReads) {
    // The lone byte E9 is not valid UTF-8, so the comparison below fails if the notes are
    // re-encoded on the way.
    ASSERT_TRUE(Open(Write("in.zcv", CurrentZcv(30, 7, std::string("r\xe9sonance", 9)))));
    const wxString saved((folder_ / "out.zcv").string());
    ASSERT_TRUE(doc_->OnSaveDocument(saved));
    EXPECT_EQ(ReadWholeFile(folder_ / "out.zcv"), CurrentZcv(30, 7, std::string("r\xe9sonance", 9)));
    ASSERT_TRUE(Command(wxID_NEW));
    EXPECT_EQ(doc_->m_measured.count, 576);
    EXPECT_TRUE(doc_->m_notes.empty());
}

TEST_F(DunxDocGui, EditCommandsReachTheDocument) {
    ASSERT_TRUE(Open(Write("curve.zcv", CurrentZcv(20, 0))));
    EXPECT_FALSE(Enabled(dunx::ID_EDIT_ADD_OVERLAY));
    ASSERT_TRUE(Command(dunx::ID_OVERLAY_SET));
    EXPECT_TRUE(Enabled(dunx::ID_EDIT_ADD_OVERLAY));
    EXPECT_TRUE(Enabled(dunx::ID_EDIT_SUBTRACT_OVERLAY));
    // The overlay was set from this same curve, so adding it must double each point.
    const float before = doc_->m_measured.magnitude[5];
    ASSERT_TRUE(Command(dunx::ID_EDIT_ADD_OVERLAY));
    EXPECT_FLOAT_EQ(doc_->m_measured.magnitude[5], 2 * before);
    EXPECT_TRUE(doc_->IsModified());
    doc_->LoadOverlay(Write("overlay.zcv", OldZcv(9)));
    EXPECT_EQ(doc_->m_overlay.count, 9);
    ASSERT_TRUE(Command(dunx::ID_OVERLAY_DELETE));
    EXPECT_FALSE(Enabled(dunx::ID_EDIT_ADD_OVERLAY));
    // Gives the delete command a target to remove; without one the empty list would prove nothing.
    doc_->AddTargetFromMeasured(0, false);
    ASSERT_TRUE(Command(dunx::ID_TARGETS_DELETE));
    EXPECT_TRUE(doc_->m_targets.empty());
}

TEST_F(DunxDocGui, TargetFromTheModelNeedsAnEstimate) {
    ASSERT_TRUE(Open(Write("curve.zcv", CurrentZcv(20, 0))));
    {
        RecordingMessages messages;
        // The command counts as handled even though it only shows the message.
        ASSERT_TRUE(Command(dunx::ID_TARGET_FROM_TSP));
        EXPECT_EQ(messages.shown, std::vector<std::string>{"First estimate driver parameters!"});
        EXPECT_TRUE(doc_->m_targets.empty());
    }
    // The flag and parameters are set by hand in place of a run of the estimate.
    doc_->m_model.flags = SpeakerModel::kResonanceComputed;
    doc_->m_model.Re = 6;
    doc_->m_model.Fs = 40;
    doc_->m_model.Qms = 5;
    doc_->m_model.Qts = 0.5f;
    ASSERT_TRUE(Command(dunx::ID_TARGET_FROM_TSP));
    ASSERT_EQ(doc_->m_targets.size(), 1u);
    EXPECT_EQ(doc_->m_targets[0]->kind, CTargetImp::kFromModel);
    // The target has as many points as the measured curve, 20 here.
    EXPECT_EQ(doc_->m_targets[0]->count, 20);
}

// The document on the framework: New and Open reuse it, refused files keep its name and
// data, saving replaces files atomically, and the menu commands reach it through the views.
#include "tests/core/PirTestBytes.h"

#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"
#include "support/SingleDocumentTest.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <algorithm>
#include <filesystem>

namespace {

// Drives one CRtaDoc through the manager, the view and the menu commands, with files made from
// fixture bytes in the test's own folder. Each test then reads the outcome from the document's
// fields, the name and update count kept by the view, and the message texts collected by a
// RecordingMessages. Update counts are sampled just before the step under test and compared with
// "greater than", so a step may refresh the views more than once. An opened file is the usual
// starting point, because it puts known non-zero samples into the shared document.
class RtaDocGui : public SingleDocumentTest<CRtaDoc> {
protected:
    void SetUp() override {
        // The buffers are allocated by the first test that needs them and reused by later ones. If
        // the allocation fails, the assertion leaves SetUp before a document is made.
        ASSERT_TRUE(GlobalBuffersAllocated() || AllocGlobalBuffers());
        MakeDocument("Kelvo Files (*.pir)", "pir", "Kelvo.Document", "Kelvo.View");
    }
    wxString Copy(const char* fixture, const char* name) { return Write(name, PirFixture(fixture)); }
    bool DeleteOverlayEnabled() { return Enabled(ID_OVERLAY_DELETE); }
};

}  // namespace

TEST_F(RtaDocGui, NewDocumentTakesTheSettingsAndKeepsOverlayAndTargets) {
    // Both getters hand out shared records that New reads, so the test edits them in place and
    // writes the saved copies back at its end.
    AnalyzerSettings* rta = GetRtaSettings();
    DeviceSettings* device = GetDeviceSettings();
    const AnalyzerSettings savedRta = *rta;
    const DeviceSettings savedDevice = *device;
    rta->SampleRate = 44100;
    device->UseMic = 1;
    device->MicSens = 12.5f;

    ASSERT_TRUE(Open(Copy("current_note.pir", "a.pir")));
    doc_->SetAsOverlay();
    doc_->AddTargetCurve({1, 2, 3}, {0, 0, 0}, doc_->TargetCurves1);
    // Sampled after the open and the overlay, so only New can account for a higher count.
    const int updatesBefore = view_->updates;

    EXPECT_EQ(manager_->CreateDocument(wxString(), wxDOC_NEW), doc_); // the same document
    EXPECT_EQ(view_->shownName, "Untitled");
    EXPECT_GT(view_->updates, updatesBefore);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->Header.SampleRate, 44100);
    EXPECT_EQ(doc_->Header.SampleRateKHz, 44.1f);
    EXPECT_EQ(doc_->Header.NumSamples, 262144);
    EXPECT_EQ(doc_->Header.InputDevice, 1);
    // The microphone sensitivity is scaled by 1/1000 on its way into the header: 12.5 becomes
    // 0.0125.
    EXPECT_EQ(doc_->Header.Sensitivity, 0.0125f);
    EXPECT_EQ(doc_->Header.MarkerPos, -1);
    EXPECT_EQ(doc_->Note, "");
    // The count runs over the whole buffer, not just the samples in use. The opened file had put
    // -3.5 at index 7, so a single leftover value would make the count fall short.
    EXPECT_EQ(std::count(doc_->Samples, doc_->Samples + kPirMaxSamples, 0.0f), kPirMaxSamples);
    // What New does not touch.
    ASSERT_NE(doc_->OverlaySamples, nullptr);
    // The overlay keeps a header of its own: it still says 8, from current_note.pir, while the
    // document's header now says 262144.
    EXPECT_EQ(doc_->OverlayHeader.NumSamples, 8);
    EXPECT_EQ(doc_->TargetCurves1.size(), 1u);

    *rta = savedRta;
    *device = savedDevice;
}

TEST_F(RtaDocGui, OpenLoadsIntoTheSameDocumentUnderTheFilesName) {
    RecordingMessages messages;
    const wxString path = Copy("current_note.pir", "hall response.pir");
    const int updatesBefore = view_->updates;
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view_->shownName, "hall response.pir");
    EXPECT_EQ(doc_->GetFilename(), path);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_GT(view_->updates, updatesBefore);
    EXPECT_EQ(doc_->Header.NumSamples, 8);
    // The last of the 8 samples, so the record was read to its end.
    EXPECT_EQ(doc_->Samples[7], -3.5f);
    EXPECT_EQ(manager_->GetHistoryFilesCount(), 1u);
}

// A refused file makes the open fail: the document keeps its name, record, note and
// modified flag, and a later Save cannot overwrite the refused file.
TEST_F(RtaDocGui, RefusedFileKeepsTheDocumentsNameAndData) {
    const wxString good = Copy("current_note.pir", "good.pir");
    ASSERT_TRUE(Open(good));
    const std::string note = PirFixture("current_note.pir");
    struct Case { const char* name; std::string bytes; };
    // Three of the rows are damaged copies of the very file that is open. The last one claims one
    // sample more than the buffer holds, the smallest count that is too large.
    const Case cases[] = {
        {"newer.pir", PirFixture("version258.pir")},
        {"pirx.pir", PirFixture("pirx_magic.pir")},
        {"short-samples.pir", Truncated(note, 90)},
        {"short-note.pir", Truncated(note, note.size() - 1)},
        {"huge-count.pir", Patched(note, pirat::NumSamples, kPirMaxSamples + 1)},
    };
    for (const Case& c : cases) {
        const auto path = folder_ / c.name;
        WriteWholeFile(path, c.bytes);
        // Both states of the flag are tried, since a refusal must neither set nor clear it.
        for (bool modified : {false, true}) {
            RecordingMessages messages;
            doc_->Modify(modified);
            const DocSnapshot before(*doc_);
            // Through the manager only while unmodified: otherwise it would ask to save first.
            const bool opened = modified ? doc_->OnOpenDocument(wxString(path.string())) : Open(wxString(path.string()));
            EXPECT_FALSE(opened) << c.name;
            // The recorder is new in each pass, so this means exactly one message per refusal.
            EXPECT_EQ(messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(manager_->GetCurrentDocument(), doc_) << c.name;
            EXPECT_EQ(doc_->GetFilename(), good) << c.name;
            EXPECT_EQ(view_->shownName, "good.pir") << c.name;
            EXPECT_EQ(doc_->IsModified(), modified) << c.name;
            EXPECT_TRUE(before.SameAs(*doc_)) << c.name;
        }
        EXPECT_EQ(ReadWholeFile(path), c.bytes) << c.name;
    }
    // The last pass left the flag set, and the manager would ask to save before opening the next
    // file.
    doc_->Modify(false);
    RecordingMessages messages;
    const wxString missing((folder_ / "missing.pir").string());
    EXPECT_FALSE(Open(missing));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"File \"" + missing.utf8_string() +
                                                       "\" could not be opened for reading."});
    EXPECT_EQ(doc_->GetFilename(), good);
    // Only good.pir entered the history; neither the refused files nor the missing one did.
    EXPECT_EQ(manager_->GetHistoryFilesCount(), 1u);
}

TEST_F(RtaDocGui, SaveWritesTheFileAndAFailedSaveLeavesTheOldOne) {
    ASSERT_TRUE(Open(Copy("current_note.pir", "source.pir")));
    const wxString target((folder_ / "copy.pir").string());
    // Set beforehand so that the cleared flag below can only come from the save.
    doc_->Modify(true);
    ASSERT_TRUE(doc_->OnSaveDocument(target));
    EXPECT_EQ(ReadWholeFile(target.utf8_string()), PirFixture("current_note.pir"));
    EXPECT_EQ(doc_->GetFilename(), target);
    EXPECT_FALSE(doc_->IsModified());

    // A record that cannot be written: the old file stays whole, no temporary is left.
    RecordingMessages messages;
    // A count of 0 makes the record unwritable. The target already holds the earlier good save, so
    // the failing one has something to lose.
    doc_->Header.NumSamples = 0;
    doc_->Modify(true);
    EXPECT_FALSE(doc_->OnSaveDocument(target));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Failed to save document to the file \"" +
                                                       target.utf8_string() + "\"."});
    EXPECT_EQ(ReadWholeFile(target.utf8_string()), PirFixture("current_note.pir"));
    EXPECT_TRUE(doc_->IsModified());
    // Counting directory entries reveals a leftover temporary file whatever its name: it would
    // make the total 3.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        ++files;
    EXPECT_EQ(files, 2); // source.pir and copy.pir
    doc_->Header.NumSamples = 8;
}

TEST_F(RtaDocGui, LoadAndSumUpdatesTheViewsAndMarksTheDocument) {
    const wxString path = Copy("current_note.pir", "a.pir");
    ASSERT_TRUE(Open(path));
    RecordingMessages messages;

    doc_->LoadAndSum(wxString((folder_ / "missing.pir").string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't open the file"});

    // Sampled again before each call, because a refused sum refreshes the views as well, although
    // it changes neither the samples nor the modified flag.
    int updates = view_->updates;
    doc_->LoadAndSum(Copy("current_no_note.pir", "other.pir")); // another input device: refused
    EXPECT_EQ(messages.shown.back(), "Error: Loaded PIR measured with different input device!");
    EXPECT_GT(view_->updates, updates);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->Samples[7], -3.5f);

    updates = view_->updates;
    // The file is added to its own record, so the sample at index 7 goes from -3.5 to -3.5 + -3.5
    // = -7.0.
    doc_->LoadAndSum(path);
    EXPECT_EQ(doc_->Samples[7], -7.0f);
    EXPECT_GT(view_->updates, updates);
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(RtaDocGui, OverlayCommandsReachTheDocumentThroughTheView) {
    RecordingMessages messages;
    ASSERT_TRUE(Open(Copy("current_no_note.pir", "voltage.pir")));
    EXPECT_FALSE(DeleteOverlayEnabled());

    int updates = view_->updates;
    ASSERT_TRUE(Command(ID_OVERLAY_SET));
    ASSERT_NE(doc_->OverlaySamples, nullptr);
    EXPECT_GT(view_->updates, updates);
    EXPECT_TRUE(DeleteOverlayEnabled());

    ASSERT_TRUE(Command(ID_OVERLAY_INFO));
    // The 5 samples at 96000 Hz are those of voltage.pir, which the set command has just taken as
    // the overlay.
    EXPECT_EQ(messages.shown.back(), "Overlay information\r\nNumber of samples:5\r\nSampling rate:96000 Hz\r\n");

    updates = view_->updates;
    ASSERT_TRUE(Command(ID_OVERLAY_DELETE));
    EXPECT_EQ(doc_->OverlaySamples, nullptr);
    EXPECT_GT(view_->updates, updates);
    EXPECT_FALSE(DeleteOverlayEnabled());

    doc_->LoadAsOverlay(wxString((folder_ / "missing.pir").string()));
    // The wording differs from LoadAndSum's "Can't open the file"; both texts are compared
    // exactly.
    EXPECT_EQ(messages.shown.back(), "Cant open file");
    doc_->LoadAsOverlay(Copy("old_layout.pir", "old.pir"));
    ASSERT_NE(doc_->OverlaySamples, nullptr);
    EXPECT_EQ(doc_->OverlayHeader.NumSamples, 6);

    // A failure after the header drops the overlay and tells the views.
    const std::string note = PirFixture("current_note.pir");
    WriteWholeFile(folder_ / "short.pir", Truncated(note, 90));
    // The overlay from old.pir is still in place here, so the null pointer below shows that a
    // failed load also takes away the earlier overlay.
    updates = view_->updates;
    doc_->LoadAsOverlay(wxString((folder_ / "short.pir").string()));
    EXPECT_EQ(messages.shown.back(), "Error: Bad data read from .pir file");
    EXPECT_EQ(doc_->OverlaySamples, nullptr);
    EXPECT_GT(view_->updates, updates);
    ASSERT_TRUE(Command(ID_OVERLAY_INFO));
    EXPECT_EQ(messages.shown.back(), "Overlay does not exist!");
    // Setting, deleting and loading overlays, failed loads included, leave the document
    // unmodified.
    EXPECT_FALSE(doc_->IsModified());
}

// The editing commands run through the main frame into the impulse-response view: each
// changes the document's record and marks the document modified; truncation and
// resampling reset the view; resampling makes a new record named "-res"; the amplitude
// scaling keeps the curve's size on screen.
#include "kelvo/MainFrame.h"
#include "core/MeterSettingsRecords.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirDialogs.h"
#include "ir/PirView.h"
#include "platform/SettingsStore.h"
#include "support/RecordingMessages.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// These ids travel as plain wxEVT_MENU ids, so a test reaches its handler only while the number
// here equals the one the frame maps.
constexpr int kInvert = 32803;
constexpr int kRotateAtCursor = 32804;
constexpr int kRemoveDc = 32770;
constexpr int kTruncate = 37858;
constexpr int kScaleAmplitude = 185;
constexpr int kResample = 37856;

// Each test runs on a real document manager, frame and view. Load puts a known record into the
// document, Command or CommandWithDialog drives the edit, and the checks read the document and the
// view's model.
class PirEditingView : public ::testing::Test {
public:
    void SetUp() override {
        // The sample buffers are global and TearDown leaves them allocated, so just the first test
        // that finds them missing allocates them.
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        // The load option is global state; TearDown puts it back so that tests running later see
        // the old value.
        savedOnLoad = GetOnLoadCursorPosFlag();
        SetOnLoadCursorPosFlag(2);  // cursor and marker from the header
        manager = new wxDocManager;
        // The template attaches itself to the manager, which owns and deletes it, so no pointer is
        // kept. As the single template it lets CreateNewDocument build a CRtaDoc with a CPirView
        // without asking for a type.
        new wxDocTemplate(manager, "Kelvo Files (*.pir)", "*.pir", "", "pir", "Kelvo.Document", "Kelvo.View",
                          CLASSINFO(CRtaDoc), CLASSINFO(CPirView));
        frame = new CMainFrame(manager, &store);
        wxTheApp->SetTopWindow(frame);
        ASSERT_NE(manager->CreateNewDocument(), nullptr);
        frame->Show();
        view = wxDynamicCast(manager->GetCurrentView(), CPirView);
        // A failed assertion in SetUp skips the test body but not TearDown, which is why TearDown
        // tests doc first.
        ASSERT_NE(view, nullptr);
        doc = view->Document();
    }
    void TearDown() override {
        // A modified document asks whether to save when it closes, and that modal question would
        // halt the run.
        if (doc)
            doc->Modify(false);
        // Documents and views close while the frame and the manager still exist; the frame goes
        // next and the manager last.
        manager->CloseDocuments(true);
        DestroyAndWait(frame);
        delete manager;
        SetOnLoadCursorPosFlag(savedOnLoad);
    }

    // A 10000-sample record i / 10000 + 0.25 with cursor and marker, unmodified.
    void Load(int kind, int cursor, int marker, int count = 10000, int rate = 48000) {
        PirHeader h{};
        h.SampleRate = rate;
        // The header holds the rate twice, in Hz and in kHz, and the two must agree: 48000 and
        // 48.0.
        h.SampleRateKHz = static_cast<float>(rate) / 1000.0f;
        h.NumSamples = count;
        h.RecordKind = kind;
        record.assign(static_cast<std::size_t>(count), 0.0f);
        // No two samples are equal, so a shift by one sample shows. With 10000 samples, sample 0
        // is 0.25, sample 5000 is 0.75 and sample 9999 is 1.2499.
        for (int i = 0; i < count; ++i)
            record[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(count) + 0.25f;
        view->SetDocumentRecord(h, record.data(), 0, 0);
        // The positions must stand in the header before UpdateFromDocument, because load option 2
        // takes cursor and marker from there.
        doc->Header.CursorPos = cursor;
        doc->Header.MarkerPos = marker;
        view->UpdateFromDocument();
        doc->SetTitle("room.pir");
        // Cleared last, after the steps that may touch the flag, so that a later IsModified speaks
        // for the command under test.
        doc->Modify(false);
    }

    void Command(int id) {
        // ProcessWindowEvent runs the handler before it returns, so a test can check the result on
        // the next line.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // Runs a command that opens a modal dialog of type D and acts on the dialog.
    template <class D>
    void CommandWithDialog(int id, const std::function<void(D&)>& act) {
        bool found = false;
        // The action is queued before the command is sent. Command then blocks in the dialog's
        // modal loop, and that loop runs the queued action; queued afterwards, it would never get
        // its turn while the dialog is open.
        wxTheApp->CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<D*>(w); d && d->IsModal()) {
                    found = true;
                    act(*d);
                    // An action may leave the dialog open. Ending it here lets the modal loop
                    // finish and Command return.
                    if (d->IsModal())
                        d->EndModal(wxID_CANCEL);
                }
        });
        Command(id);
        // Without this check, a command that opens no dialog of type D would skip the action
        // unnoticed.
        EXPECT_TRUE(found);
    }

    // The event starts at the button and, being a command event, climbs to the dialog if the
    // button leaves it unhandled. The dialog must contain a child with this id.
    static void Click(wxDialog& dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }

    // The "Inv" button of the impulse-response analysis bar, as the user clicks it.
    void InvertButton() {
        wxWindow* button = frame->Bar(158)->FindWindow(1098);
        // A failed assertion leaves just this helper; the calling test goes on to its own checks.
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, 1098);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    float Sample(int i) const { return doc->Samples[i]; }

    SettingsStore store;
    wxDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    CPirView* view = nullptr;
    CRtaDoc* doc = nullptr;
    std::vector<float> record;
    int savedOnLoad = 0;
};

}  // namespace

TEST_F(PirEditingView, EditsChangeTheRecordAndMarkTheDocumentModified) {
    struct Case {
        int command;
        const char* name;
        std::function<void(PirEditingView&)> check;
    };
    const Case cases[] = {
        {kInvert, "invert", [](PirEditingView& t) {
             // Sample 0 goes from 0.25 to -0.25, and sample 5000 from 0.5 + 0.25 to -0.75.
             EXPECT_FLOAT_EQ(t.Sample(0), -0.25f);
             EXPECT_FLOAT_EQ(t.Sample(5000), -0.75f);
         }},
        {kRotateAtCursor, "rotate", [](PirEditingView& t) {
             // New sample i is old sample (i + 5000) mod 10000.
             EXPECT_FLOAT_EQ(t.Sample(0), 0.75f);       // the cursor's sample
             EXPECT_FLOAT_EQ(t.Sample(5000), 0.25f);    // the old first sample
             EXPECT_EQ(t.view->Model().Cursor(), 5000);  // cursor and marker stay
             EXPECT_EQ(t.view->Model().Marker(), 3000);
         }},
        {kRemoveDc, "remove DC", [](PirEditingView& t) {
             // The ramp's mean before the edit is 0.49995 + 0.25 = 0.74995, far outside the
             // tolerance, so an edit that did nothing would fail.
             double sum = 0;
             for (int i = 0; i < 10000; ++i)
                 sum += t.Sample(i);
             EXPECT_NEAR(sum / 10000, 0.0, 1e-5);
         }},
        {kTruncate, "truncate", [](PirEditingView& t) {
             // The marker at 3000 is the lower end, and the later end is left out: samples 3000 to
             // 4999 remain, 2000 in all.
             EXPECT_EQ(t.doc->Header.NumSamples, 2000);
             EXPECT_EQ(t.view->Model().Count(), 2000);
             EXPECT_FLOAT_EQ(t.Sample(0), 0.55f);  // old sample 3000
             EXPECT_EQ(t.view->Model().Cursor(), 0);
             EXPECT_EQ(t.view->Model().Marker(), -1);
             EXPECT_EQ(t.view->Model().FirstSample(), 0);
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh ramp, so one edit does not build on another.
        Load(kRecordImpulseResponse, 5000, 3000);
        ASSERT_FALSE(doc->IsModified());
        Command(c.command);
        EXPECT_TRUE(doc->IsModified()) << c.name;
        c.check(*this);
    }
}

TEST_F(PirEditingView, TheBarsInvertButtonInvertsToo) {
    Load(kRecordImpulseResponse, 0, -1);
    InvertButton();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FLOAT_EQ(Sample(5000), -0.75f);
}

TEST_F(PirEditingView, ScaleModelAtOneToTenRelabelsTheRateAndRenames) {
    ScaleModelSettings& s = *GetScaleModelSettings();
    // The settings are shared by the whole process, so they are copied here and put back right
    // after the conversion, before the checks.
    const ScaleModelSettings saved = s;
    s.Scaling = 10;
    // With compensation off the conversion leaves the sample values alone, so they can be compared
    // with the loaded ramp.
    s.CompensateAirAbsorption = 0;
    Load(kRecordImpulseResponse, 5000, 3000, 10000, 192000);
    view->ScaleModelResponse();
    s = saved;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUserReadableName(), "room-scaled");
    // 192000 / 10 = 19200: the same samples now stand for a record ten times as long.
    EXPECT_EQ(doc->Header.SampleRate, 19200);
    EXPECT_FLOAT_EQ(doc->Header.SampleRateKHz, 19.2f);
    EXPECT_EQ(doc->Header.NumSamples, 10000);
    EXPECT_EQ(view->Model().SampleRate(), 19200);
    EXPECT_EQ(view->Model().Cursor(), 0);
    EXPECT_EQ(view->Model().Marker(), -1);
    for (int i : {0, 4321, 9999})
        EXPECT_FLOAT_EQ(Sample(i), record[static_cast<std::size_t>(i)]) << i;
}

TEST_F(PirEditingView, TruncateWithoutMarkerIsRefusedAndLeavesTheDocument) {
    RecordingMessages messages;
    Load(kRecordImpulseResponse, 5000, -1);
    Command(kTruncate);
    // Comparing the whole list also proves that exactly one message appeared.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please set cursor and marker!"});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->Header.NumSamples, 10000);
}

TEST_F(PirEditingView, ResampleMakesANewModifiedRecordAtTheLowerRate) {
    RecordingMessages messages;
    Load(kRecordImpulseResponse, 5000, 3000, 48000, 48000);
    CommandWithDialog<CResampleDlg>(kResample, [](CResampleDlg& d) {
        // The current rate itself is the edge case: equal is not lower, so it is refused and the
        // record must stay as loaded for the second attempt.
        wxDynamicCast(d.FindWindow(CResampleDlg::ID_NEW_RATE), wxTextCtrl)->SetValue("48000");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(messages.shown, std::vector<std::string>{"New samping rate must be lower than current one!"});
    EXPECT_EQ(doc->Header.SampleRate, 48000);
    EXPECT_FALSE(doc->IsModified());

    CommandWithDialog<CResampleDlg>(kResample, [](CResampleDlg& d) {
        wxDynamicCast(d.FindWindow(CResampleDlg::ID_NEW_RATE), wxTextCtrl)->SetValue("24000");
        Click(d, wxID_OK);
    });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUserReadableName(), "room-res");
    EXPECT_EQ(doc->Header.SampleRate, 24000);
    EXPECT_FLOAT_EQ(doc->Header.SampleRateKHz, 24.0f);
    EXPECT_NEAR(doc->Header.NumSamples, 24000, 1);
    EXPECT_EQ(view->Model().Count(), doc->Header.NumSamples);
    EXPECT_EQ(view->Model().Cursor(), 0);
    EXPECT_EQ(view->Model().Marker(), -1);
    // The ramp halves its sample count and an impulse response doubles: i / 48000 + 0.25
    // at input sample 2j is twice that at output sample j (the filter delay aside).
    const int j = 12000;
    // For j = 12000 this is 2 (0.5 + 0.25) = 1.5. The output ramp climbs about 0.000083 a sample,
    // so the tolerance of 0.02 allows for roughly 240 samples of filter delay.
    const float expected = 2.0f * (2.0f * j / 48000.0f + 0.25f);
    EXPECT_NEAR(Sample(j), expected, 0.02f);
}

namespace {

// Answers every file dialog with Cancel, keeping the name and folder it proposed.
class SaveDialogRecorder : public wxModalDialogHook {
public:
    // The hook acts from construction to destruction, so its scope decides which dialogs it sees.
    SaveDialogRecorder() { Register(); }
    ~SaveDialogRecorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* files = wxDynamicCast(dialog, wxFileDialog);
        // wxID_NONE lets any other dialog open as usual; another value becomes the result of
        // ShowModal without the dialog being shown.
        if (!files)
            return wxID_NONE;
        ++shown;
        name = files->GetFilename();
        directory = files->GetDirectory();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    wxString name, directory;
};

}  // namespace

// The first Save of a downsampled record asks where to write it and proposes the name its
// window shows, beside the file it came from.
TEST_F(PirEditingView, FirstSaveOfAResampledRecordProposesItsTitle) {
    RecordingMessages messages;
    Load(kRecordImpulseResponse, 5000, 3000, 48000, 48000);
    const wxString folder = wxFileName::GetTempDir();
    // This path supplies the folder for the proposal, while the name must come from the title, so
    // the two differ on purpose: room.pir against room-res.
    doc->SetFilename(wxFileName(folder, "room.pir").GetFullPath());
    CommandWithDialog<CResampleDlg>(kResample, [](CResampleDlg& d) {
        wxDynamicCast(d.FindWindow(CResampleDlg::ID_NEW_RATE), wxTextCtrl)->SetValue("24000");
        Click(d, wxID_OK);
    });
    ASSERT_EQ(doc->GetUserReadableName(), "room-res");
    // Created after the resampling dialog has closed, so it watches the Save alone.
    SaveDialogRecorder dialogs;
    Command(wxID_SAVE);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.name, "room-res.pir");
    // Compared as directories, so a trailing separator makes no difference.
    EXPECT_TRUE(wxFileName::DirName(dialogs.directory).SameAs(wxFileName::DirName(folder))) << dialogs.directory;
    EXPECT_TRUE(doc->IsModified());  // cancelled: nothing written
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PirEditingView, ScalingTheWholeRecordKeepsItsSizeOnScreen) {
    Load(kRecordImpulseResponse, 2000, 4000);
    // The three scalings below build on one another, and each check of the display unit refers to
    // this first value.
    const float unit = view->Model().AmplitudeUnit();
    CommandWithDialog<CScallingDlg>(kScaleAmplitude, [](CScallingDlg& d) {
        wxDynamicCast(d.FindWindow(CScallingDlg::ID_EXPRESSION), wxTextCtrl)->SetValue("-1");
        Click(d, wxID_OK);
    });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FLOAT_EQ(Sample(9999), -(0.9999f + 0.25f));
    // The unit follows the size of the factor and not its sign, so -1 leaves it unchanged.
    EXPECT_FLOAT_EQ(view->Model().AmplitudeUnit(), unit);

    CommandWithDialog<CScallingDlg>(kScaleAmplitude, [](CScallingDlg& d) {
        wxDynamicCast(d.FindWindow(CScallingDlg::ID_EXPRESSION), wxTextCtrl)->SetValue("4");
        Click(d, wxID_OK);
    });
    // Samples and unit both grow four times, so their quotient, which sets the height in pixels,
    // stays the same.
    EXPECT_FLOAT_EQ(view->Model().AmplitudeUnit(), 4 * unit);

    // The gated part only, both ends included; the display scale stays.
    CommandWithDialog<CScallingDlg>(kScaleAmplitude, [](CScallingDlg& d) {
        wxDynamicCast(d.FindWindow(CScallingDlg::ID_EXPRESSION), wxTextCtrl)->SetValue("0.5");
        wxDynamicCast(d.FindWindow(CScallingDlg::ID_GATED), wxCheckBox)->SetValue(true);
        Click(d, wxID_OK);
    });
    // Outside the gate the factors so far give -1 x 4 = -4; from 2000 to 4000 the extra 0.5 makes
    // it -2. Sample 2000 thus becomes -2 x 0.45 = -0.9.
    EXPECT_FLOAT_EQ(Sample(1999), -4 * (0.1999f + 0.25f));
    EXPECT_FLOAT_EQ(Sample(2000), -2 * (0.2f + 0.25f));
    EXPECT_FLOAT_EQ(Sample(4000), -2 * (0.4f + 0.25f));
    EXPECT_FLOAT_EQ(Sample(4001), -4 * (0.4001f + 0.25f));
    EXPECT_FLOAT_EQ(view->Model().AmplitudeUnit(), 4 * unit);
}

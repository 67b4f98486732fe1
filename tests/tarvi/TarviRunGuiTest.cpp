// A run started from the frame's Run command through the sound server: each step's message
// reaches the frame, which appends one point per table frequency to the document, redraws
// its views and leaves an unsaved "Untitled" measurement. On a device of the wave layer, an
// xrun under a step ends the run with one word and keeps the points measured before it.
#include "../audio/LoopbackPcm.h"
#include "audio/AsioWrapper.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "ir/RtaDoc.h"
#include "platform/SettingsStore.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "support/GuiWait.h"
#include "support/CountingView.h"
#include "support/RecordingMessages.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace tarvi;

namespace {

class UntitledDocManager : public CSingleDocManager {
public:
    wxString MakeNewDocumentName() override { return "Untitled"; }
};

// The frame on a new "Untitled" document whose view counts its updates.
class TarviRunGui : public ::testing::Test {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        ASSERT_EQ(AllocGlobalBuffers(), 1);
        manager = new UntitledDocManager;
        manager->SetMaxDocsOpen(1);
        new wxDocTemplate(manager, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.Document",
                          CLASSINFO(CTarviDoc), CLASSINFO(CountingView));
        frame = new CMainFrame(manager, &profile);
        frameGone = std::make_unique<DestroyedAtScopeEnd>(frame);
        ASSERT_NE(manager->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        doc = wxDynamicCast(manager->GetCurrentDocument(), CTarviDoc);
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CountingView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        tarvi::SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        if (doc)
            doc->Modify(false);
        wxTheApp->Yield(true);
        delete manager;
        frameGone.reset();
    }
    void Run() {
        wxCommandEvent run(wxEVT_MENU, ID_RUN);
        frame->ProcessWindowEvent(run);
    }
    // Lets the frame's events run until `done` or `seconds` have passed; whether `done`.
    static bool RunUntil(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    SettingsStore profile;
    UntitledDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    std::unique_ptr<DestroyedAtScopeEnd> frameGone;
    CTarviDoc* doc = nullptr;
    CountingView* view = nullptr;
};

}  // namespace

TEST_F(TarviRunGui, RunThroughTheServerAppendsAPointPerStep) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;

    TarviSettings& s = *GetTarviSettings();
    s.TarviStartFr = 500;
    s.TarviStopFr = 1000;
    s.TarviResolution = 6;
    s.TarviIntgTime = 0.05f;
    s.TarviIntraPause = 0;
    tarvi::SoundSetDriverType(1);
    const int device = jacktest::DriverIndexOf(server);
    ASSERT_GE(device, 0) << server;
    AsioSetDevice(server, 0, 0);
    view->updates = 0;

    Run();
    ASSERT_EQ(MeasurementRunning, 1);
    EXPECT_TRUE(RunUntil([] { return MeasurementRunning == 0; }, 30));
    // 500 Hz up to the first step at or above 1000 Hz: the bin nearest 1000 Hz lies just
    // below it, so the step after it ends the table.
    EXPECT_EQ(doc->m_current.count, 8);
    EXPECT_GE(view->updates, doc->m_current.count);
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_current.cursor, doc->m_current.count - 1);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
}

// The loopback stand-in at real time, its input what its output plays: the input overruns
// under the third step. The run ends at once with the word on lost samples, said once; the
// points of the steps before it stay, and the document shows them.
TEST_F(TarviRunGui, SamplesLostUnderAStepEndTheRunWithOneWordAndKeepThePointsBefore) {
    static LoopbackPcm loopback;
    loopback.Reset();
    loopback.paceFactor = 1.0;
    WdmSetBackend(&loopback);
    tarvi::SoundSetDriverType(0);
    InstallWxSoundMessageForwarder(true);
    TarviSettings& s = *GetTarviSettings();
    s.TarviStartFr = 500;
    s.TarviStopFr = 2000;
    s.TarviResolution = 12;  // 25 steps
    s.TarviIntgTime = 0.05f;
    s.TarviIntraPause = 0;
    tarvi::GetDeviceSettings()->PcmFormat = 5;
    RecordingMessages messages;

    Run();
    ASSERT_EQ(MeasurementRunning, 1);
    ASSERT_TRUE(RunUntil([&] { return doc->m_current.count >= 2 || !MeasurementRunning; }, 30));
    ASSERT_EQ(MeasurementRunning, 1) << "the run ended before its third step";
    // A device that goes on losing frames: a step spoiled once is measured again, and the
    // second spoiled capture in a row ends the run.
    EXPECT_TRUE(RunUntil(
        [&] {
            loopback.xrunOnNextRead = true;
            return MeasurementRunning == 0;
        },
        10))
        << "the run went on";
    loopback.xrunOnNextRead = false;
    const int kept = doc->m_current.count;
    RunUntil([] { return false; }, 1);  // a second word, or a step after the stop, would have come
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSamplesLostText});
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 25);
    EXPECT_EQ(doc->m_current.count, kept);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);
}

// A run started from the frame's Run command through the sound server: each step's message
// reaches the frame, which appends one point per table frequency to the document, redraws
// its views and leaves an unsaved "Untitled" measurement.
#include "audio/AsioWrapper.h"
#include "ir/RtaDoc.h"
#include "platform/SettingsStore.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviEngine.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "support/GuiWait.h"
#include "support/CountingView.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>

#include <chrono>
#include <string>
#include <thread>

using namespace tarvi;

namespace {

class UntitledDocManager : public CSingleDocManager {
public:
    wxString MakeNewDocumentName() override { return "Untitled"; }
};

}  // namespace

TEST(TarviRunGui, RunThroughTheServerAppendsAPointPerStep) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    jacktest::SharedServerLock lock;
    InitAllTarviSettings();
    ASSERT_EQ(AllocGlobalBuffers(), 1);
    auto* manager = new UntitledDocManager;
    manager->SetMaxDocsOpen(1);
    new wxDocTemplate(manager, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.Document",
                      CLASSINFO(CTarviDoc), CLASSINFO(CountingView));
    SettingsStore profile;
    auto* frame = new CMainFrame(manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    ASSERT_NE(manager->CreateDocument(wxString(), wxDOC_NEW), nullptr);
    auto* doc = wxDynamicCast(manager->GetCurrentDocument(), CTarviDoc);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CountingView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);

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

    wxCommandEvent run(wxEVT_MENU, ID_RUN);
    frame->ProcessWindowEvent(run);
    ASSERT_EQ(MeasurementRunning, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (MeasurementRunning && std::chrono::steady_clock::now() < deadline) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(MeasurementRunning, 0);
    // 500 Hz up to the first step at or above 1000 Hz: the bin nearest 1000 Hz lies just
    // below it, so the step after it ends the table.
    EXPECT_EQ(doc->m_current.count, 8);
    EXPECT_GE(view->updates, doc->m_current.count);
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_current.cursor, doc->m_current.count - 1);
    EXPECT_EQ(tarvi::SoundIsOutputOpen(), 0);
    EXPECT_EQ(tarvi::SoundIsInputOpen(), 0);

    tarvi::SoundSetDriverType(0);
    doc->Modify(false);
    wxTheApp->Yield(true);
    delete manager;
}

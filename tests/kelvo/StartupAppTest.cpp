// Starts the whole application object in a child process per case, so every case gets a
// fresh toolkit, fresh process-wide records and its own settings folder.
#include "core/CoreSettingsPersistence.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrame.h"
#include "core/MeterSettingsRecords.h"
#include "kelvo/RtaApp.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ir/PirView.h"
#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/KelvoAppStart.h"
#include "support/FileChooserTyping.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cstdlib>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

TEST(Startup, FirstStartOpensTheImpulseResponseModeAndSavesEveryValueAtExit) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(messages.shown.empty());

        // Every record holds its start values, and each default twin equals its record.
        CHILD_CHECK(GetDeviceSettings()->LineInFSmV == 1000.0f);
        CHILD_CHECK(GetDeviceSettings()->RightLineInFSmV == GetDeviceSettings()->LineInFSmV);
        CHILD_CHECK(GetTfSettings()->FftLength == GetDefaultTfSettings()->FftLength);
        CHILD_CHECK(GetRtaSettings()->FftLength == 8192);
        CHILD_CHECK(GetGeneratorSettings()->OutputBuffer == GetExcitationBuffer());
        CHILD_CHECK(app->LastMeasurementPage == 0);

        auto* frame = wxDynamicCast(app->GetTopWindow(), CMainFrame);
        CHILD_CHECK(frame && frame->IsShown());
        wxView* view = app->DocManager()->GetCurrentView();
        CHILD_CHECK(view && wxDynamicCast(view, CPirView));
        CHILD_CHECK(frame->GetTitle() == "Untitled - Kelvo");

        // Nothing reaches the store before the exit.
        const auto file = config.Path() / "KelvoSoftware" / "Kelvo.reg";
        CHILD_CHECK(!std::filesystem::exists(file));
        frame->Destroy();
        app->OnExit();
        SettingsStore saved(file);
        CHILD_CHECK(saved.Load());
        int page = 0;
        std::vector<SettingBinding> persisted = CoreSettingBindings(&page);
        for (auto more : {GraphColorBindings(), GraphOptionBindings(), ViewSettingBindings(), MeterSettingBindings()})
            persisted.insert(persisted.end(), more.begin(), more.end());
        for (const SettingBinding& binding : persisted)
            CHILD_CHECK(saved.Contains(binding.section, binding.name));
        // Fixed defaults of values whose records start empty.
        CHILD_CHECK(saved.GetProfileString("Settings", "TurntableIPaddress", "") == "0.0.0.0");
        CHILD_CHECK(saved.GetProfileInt("Settings", "TurntablePauseTime", 0) == 3);
        CHILD_CHECK(saved.GetProfileFloat("Devices", "LineInFSmV", 0) == 1000.0f);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(Startup, StoredSettingsAreLoadedAndWrittenBack) {
    TempFolder config;
    const auto file = config.Path() / "KelvoSoftware" / "Kelvo.reg";
    SettingsStore before(file);
    before.WriteProfileInt("Settings", "PirMlsLength", 65535);
    before.WriteProfileInt("Settings", "LastPirMeasurementMode", 2);
    before.WriteProfileString("Settings", "Unknown to this version", "kept");
    ASSERT_TRUE(before.Save());

    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(GetPirMeasurementSettings()->MlsLength == 65535);
        CHILD_CHECK(app->LastMeasurementPage == 2);
        for (const char* name : {"/m/a.pir", "/m/b.pir", "/m/c.pir", "/m/d.pir", "/m/e.pir"})
            app->DocManager()->AddFileToHistory(name);
        app->GetTopWindow()->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
    SettingsStore after(file);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetProfileInt("Settings", "PirMlsLength", 0), 65535);
    EXPECT_EQ(after.GetProfileInt("Settings", "LastPirMeasurementMode", 0), 2);
    EXPECT_EQ(after.GetProfileString("Settings", "Unknown to this version"), "kept");
    // The recent-file list keeps four entries, the newest first.
    EXPECT_EQ(after.GetProfileString("Recent File List", "File1"), "/m/e.pir");
    EXPECT_EQ(after.GetProfileString("Recent File List", "File4"), "/m/b.pir");
    EXPECT_FALSE(after.Contains("Recent File List", "File5"));
}

// A recent file of a long path shows in the File menu shortened in its middle, its folder's
// start and its file name kept, no wider than half the screen; the list keeps it whole.
TEST(Startup, ALongRecentFileIsShortenedInTheMenuAndKeptWhole) {
    TempFolder config;
    const auto file = config.Path() / "KelvoSoftware" / "Kelvo.reg";
    const std::string longPath = "/measurements/" + std::string(220, 'x') + "/room & hall.pir";
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        // The newest entry shows its name alone; one of another folder, its whole path.
        app->DocManager()->AddFileToHistory(wxString::FromUTF8(longPath));
        app->DocManager()->AddFileToHistory("/m/" + wxString(230, 'n') + ".pir");
        auto* frame = static_cast<wxFrame*>(app->GetTopWindow());
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        const int halfScreen = wxDisplay(0u).GetClientArea().width / 2;
        struct Entry {
            int id;
            const char* start;
            const char* end;
        };
        for (const Entry& e : {Entry{wxID_FILE1, "&1 nnnn", "nnnn.pir"}, Entry{wxID_FILE2, "&2 /measurements/x", "room && hall.pir"}}) {
            wxMenuItem* item = frame->GetMenuBar()->FindItem(e.id);
            CHILD_CHECK(item != nullptr);
            const wxString label = item->GetItemLabel();
            CHILD_CHECK(label.StartsWith(e.start));
            CHILD_CHECK(label.EndsWith(e.end));
            CHILD_CHECK(label.Contains("..."));
            // The label's own "&1 " and the cut's "..." beside the half screen the path may take.
            CHILD_CHECK(probe.GetTextExtent(item->GetItemLabelText()).x <= halfScreen + probe.GetTextExtent("8 ...").x);
        }
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
    SettingsStore after(file);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetProfileString("Recent File List", "File2"), longPath);
}

TEST(Startup, FailedBufferAllocationShowsTheMessageAndWritesNothing) {
    TempFolder config;
    const auto file = config.Path() / "KelvoSoftware" / "Kelvo.reg";
    SettingsStore before(file);
    before.WriteProfileInt("Settings", "PirMlsLength", 65535);
    ASSERT_TRUE(before.Save());
    const std::string original = ReadWholeFile(file);

    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        SetSampleBufferAllocator([](std::size_t) -> float* { return nullptr; });
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(!StartApplication(app));
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(messages.shown[0] == "Not enough memory to run the program");
        CHILD_CHECK(app->GetTopWindow() == nullptr);
        CHILD_CHECK(!app->SettingsLoaded());
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadWholeFile(file), original);
}

// What the toolkit itself tells the user (its document manager, of a recent file that is gone
// or of a file opened that is of no document's format) comes through the program's message
// path, as the program's own messages do, instead of in the toolkit's own box, which showed a
// long path whole, wider than the screen.
TEST(Startup, TheToolkitsOwnMessagesComeThroughTheMessagePath) {
    TempFolder config;
    const std::string gone = (config.Path() / ("gone_" + std::string(200, 'a') + ".pir")).string();
    const std::string wave = "hall.wav";
    std::ofstream(config.Path() / wave) << "RIFF";
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        app->DocManager()->AddFileToHistory(wxString::FromUTF8(gone));
        FileChooserTyping typing(config.Path(), wave);
        struct Case { int command; std::string said; };
        const Case cases[] = {
            {wxID_FILE1, "'" + gone + "'"},
            {wxID_OPEN, "Sorry, the format for this file is unknown."},
        };
        for (const Case& c : cases) {
            messages.shown.clear();
            // A box of the toolkit's own would wait for an answer: the check ends the child then.
            wxTimer toolkitBox;
            toolkitBox.Bind(wxEVT_TIMER, [](wxTimerEvent&) { CHILD_CHECK_OR_EXIT(!"the toolkit showed a box of its own"); });
            toolkitBox.StartOnce(3000);
            wxCommandEvent command(wxEVT_MENU, c.command);
            app->DocManager()->ProcessEvent(command);
            wxLog::FlushActive();
            toolkitBox.Stop();
            CHILD_CHECK(messages.shown.size() == 1);
            CHILD_CHECK(messages.shown[0].find(c.said) != std::string::npos);
        }
        CHILD_CHECK(typing.answered == 1);
        app->GetTopWindow()->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

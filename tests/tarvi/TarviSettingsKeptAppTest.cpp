// Tarvi started whole in a child process per start: what a setup dialog accepted is in the
// settings file at once, so a program killed right afterwards starts again with it; a
// termination signal while Tarvi asks whether to save an unsaved measurement ends the program
// at once, asking nothing more, with its settings written; so does one while a stream runs on
// a sound server that stopped answering, soon after the signal.
#include "TarviAppStart.h"
#include "audio/SoundEngine.h"
#include "audio/AudioDevicesDlg.h"
#include "platform/SettingsStore.h"
#include "steppedsine/TarviBarRules.h"
#include "steppedsine/TarviSettings.h"
#include "support/KeptSettings.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "tarvi/TarviApp.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviCsvFormatDlg.h"
#include "tarvi/TarviMainFrame.h"
#include "tarvi/TarviMeasureBar.h"
#include "tarvi/TarviSetupDlg.h"
#include "ui/CsvFormatDlg.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/spinbutt.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/inotify.h>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

TEST(TarviSettingsKeptApp, AcceptedSetupDialogsOutliveAKilledProgram) {
    TempFolder config;
    const int killed = KilledAfter(config, [&] {
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        CMainFrame* frame = app->MainFrame();
        CHILD_CHECK(frame);
        // A cancelled dialog is no choice: nothing is written for it.
        CHILD_CHECK(InNextModal<CTarviSetup>([&] { Command(frame, ID_MEASUREMENTS); }, [](CTarviSetup& d) {
            TypeInto(d, ID_SETUP_LEVEL, "-30");
            Click(d, wxID_CANCEL);
        }));
        CHILD_CHECK(!std::filesystem::exists(SettingsFileIn(config, "Tarvi")));

        CHILD_CHECK(InNextModal<mmdevice>([&] { Command(frame, ID_AUDIO_DEVICES); }, [](mmdevice& d) {
            TypeInto(d, mmdevice::kLineInFS, "2000");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(InNextModal<CTarviSetup>([&] { Command(frame, ID_MEASUREMENTS); }, [](CTarviSetup& d) {
            TypeInto(d, ID_SETUP_LEVEL, "-20");
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(InNextModal<CCSVformat>([&] { Command(frame, ID_CSV_FORMAT); }, [](CCSVformat& d) {
            d.SeparatorChoice()->SetSelection(1);  // decimal commas
            Click(d, wxID_OK);
        }));
        CHILD_CHECK(tarvi::GetDeviceSettings()->LineInFSmV == 2000.0f);
        CHILD_CHECK(GetTarviSettings()->TarviGenLevel == -20.0f);
        CHILD_CHECK(tarvi::GetDecimalSeparatorChar() == ',');
        // The measure bar's own step list is a choice too (1/12 octave at the start).
        CHILD_CHECK(GetTarviSettings()->TarviResolution == ResolutionFromStepIndex(1));
        ChooseItem(*frame, ID_BAR_STEP, 0);
        CHILD_CHECK(GetTarviSettings()->TarviResolution == ResolutionFromStepIndex(0));
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    ASSERT_EQ(killed, kKilledChild);

    const int restarted = InChildOnSettings(config, [&] {
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        CHILD_CHECK(tarvi::GetDeviceSettings()->LineInFSmV == 2000.0f);
        CHILD_CHECK(GetTarviSettings()->TarviGenLevel == -20.0f);
        CHILD_CHECK(tarvi::GetDecimalSeparatorChar() == ',');
        CHILD_CHECK(GetTarviSettings()->TarviResolution == ResolutionFromStepIndex(0));
        app->MainFrame()->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(restarted, 0);
}

TEST(TarviSettingsKeptApp, TerminationSignalWhileAskingToSaveEndsTheProgramWithItsSettings) {
    TempFolder config;
    const int code = InChildOnSettings(config, [&] {
        TerminateInMessageBox terminate("Do you want to save changes to Untitled?");
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        // Changed in the records only: the termination writes it as a close would.
        GetTarviSettings()->TarviGenLevel = -33.0f;
        app->DocManager()->GetCurrentDocument()->Modify(true);
        app->MainFrame()->Close();  // as the window's close button does
        std::fprintf(stderr, "the close asked nothing\n");
        return 1;
    });
    ASSERT_EQ(code, 0);
    SettingsStore saved(SettingsFileIn(config, "Tarvi"));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileFloat("Settings", "TarviGenLevel", 0), -33.0f);
}

namespace {

// The settings files renamed into place in `folder` since the last call (each save ends so).
// The temporaries' creations are watched too: the kernel merges a rename into the same name
// with the one before it when nothing else came between.
class SettingsWrites {
public:
    explicit SettingsWrites(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK)), watch_(inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO)) {}
    ~SettingsWrites() { close(fd_); }
    bool Watching() const { return fd_ >= 0 && watch_ >= 0; }
    int Count(const std::string& file) {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                count += (event->mask & IN_MOVED_TO) && event->len > 0 && file == event->name;
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    int fd_;
    int watch_;
};

}  // namespace

// An arrow held on the start frequency's spin button steps it some thirty times a second; the
// settings file is written a few times a second meanwhile, not at every step, and holds the
// last step soon after the arrow is let go.
TEST(TarviSettingsKeptApp, AHeldArrowWritesTheSettingsAFewTimesASecond) {
    TempFolder config;
    const int killed = KilledAfter(config, [&] {
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        auto* spin = dynamic_cast<wxSpinButton*>(app->MainFrame()->FindWindow(ID_BAR_START_SPIN));
        CHILD_CHECK(spin);
        const auto folder = SettingsFileIn(config, "Tarvi").parent_path();
        std::filesystem::create_directories(folder);
        SettingsWrites writes(folder);
        CHILD_CHECK(writes.Watching());
        GetTarviSettings()->TarviStartFr = 10.0f;  // room for every step below the stop frequency
        int steps = 0;
        const auto heldFrom = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) {
            const float before = GetTarviSettings()->TarviStartFr;
            wxSpinEvent event(wxEVT_SPIN_UP, ID_BAR_START_SPIN);  // the arrow that raises it
            event.SetEventObject(spin);
            spin->ProcessWindowEvent(event);
            steps += GetTarviSettings()->TarviStartFr != before;
            WaitUntil([] { return false; }, 30);
        }
        const auto held = std::chrono::steady_clock::now() - heldFrom;
        const int writesWhileHeld = writes.Count("Tarvi.reg");
        WaitUntil([] { return false; }, 700);  // the arrow rests
        const int writesInAll = writesWhileHeld + writes.Count("Tarvi.reg");
        // One at the first step, at most one each 300 ms while held, one after the rest.
        const int bound = 2 + int(held / std::chrono::milliseconds(300));
        std::fprintf(stderr, "%d steps in %d ms, %d writes while held, %d in all (at most %d)\n", steps,
                     int(held / std::chrono::milliseconds(1)), writesWhileHeld, writesInAll, bound);
        CHILD_CHECK(steps >= 25);  // the arrow changed the setting nearly every time
        CHILD_CHECK(writesInAll <= bound);
        SettingsStore saved(SettingsFileIn(config, "Tarvi"));
        CHILD_CHECK(saved.Load());
        CHILD_CHECK(saved.GetProfileFloat("Settings", "TarviStartFr", 0) == GetTarviSettings()->TarviStartFr);
        CHILD_CHECK(messages.shown.empty());
        return 0;
    });
    EXPECT_EQ(killed, kKilledChild);
}

namespace {

int PlaySilence(void* buffer, int bytes, int, int) {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return 1;
}

}  // namespace

TEST(TarviSettingsKeptApp, TerminationSignalWhileTheServerDoesNotAnswerEndsTheProgramSoonWithItsSettings) {
    jacktest::PrivateServer server("term");
    ASSERT_TRUE(server.Running()) << server.Why();
    TempFolder config;
    const auto signalledAt = config.Path() / "signalled";
    const int code = InChildOnSettings(config, [&] {
        BlockTerminationSignals();  // for the program's own watcher, as its main does
        RecordingMessages messages;
        CTarviApp* app = nullptr;
        CHILD_CHECK(StartTarvi(app));
        // A child that hangs in the server ends all the same; counted from here, so that a start
        // slowed by a loaded machine takes none of it.
        alarm(15);
        GetTarviSettings()->TarviGenLevel = -27.0f;  // in the records only
        SoundSetDriverType(1);
        CHILD_CHECK(jacktest::ChooseServer(server.Name()));
        CHILD_CHECK(SoundOpenOutput(2, 5, 48000, PlaySilence, 0) == 0);
        CHILD_CHECK(SoundStartOutput() == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Pause();
        MarkSignalled(signalledAt);
        kill(getpid(), SIGTERM);
        for (int i = 0; i < 1500; ++i) {  // the answer to the signal ends the process
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return kStillRunningChild;
    });
    const double seconds = SecondsSinceSignalled(signalledAt);
    // The child's client died while the server stood still, which leaves the server unable
    // to end as asked.
    server.KillStuck();
    ASSERT_NE(code, kStillRunningChild) << "the program still ran 15 s after the signal";
    ASSERT_NE(code, 100 + SIGALRM) << "the program hung for 15 s on the stream or the signal";
    ASSERT_EQ(code, 0);
    // It ends within its deadline from the signal.
    EXPECT_LT(seconds, CTarviApp::kTerminationStopMs / 1000.0 + kLateAfterDeadlineSeconds)
        << "the program ended " << seconds << " s after the signal";
    SettingsStore saved(SettingsFileIn(config, "Tarvi"));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileFloat("Settings", "TarviGenLevel", 0), -27.0f);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// File > Open and Save As on a 1024×768 screen: the toolkit's chooser opens within the
// screen, its buttons on it, and stays there as it shows the folder of a long name. The chooser sizes itself from its font (about 1100×820 pixels),
// so the test runs the whole program on a virtual screen of that size, of its own.
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/KelvoAppStart.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A virtual display of the given size, started for the test and stopped with it.
class SmallScreen {
public:
    SmallScreen() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        const std::string displayFd = std::to_string(pipeEnds[1]);
        const char* args[] = {"Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Its own words are kept, to be shown if the program cannot start on it.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        // The server writes its display number once it takes clients, then a line end in a
        // write of its own: the pipe stays open until that came, since a server whose second
        // write fails ends at once ("Cannot write display number").
        std::string number;
        for (char c = 0; pid_ > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(pipeEnds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    // Whether the server still runs and takes a client on its socket, within 5 s.
    bool Accepts() const {
        const std::string socketPath = "/tmp/.X11-unix/X" + display_.substr(display_.empty() ? 0 : 1);
        for (int i = 0; i < 100 && pid_ > 0 && !display_.empty(); ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return false;
            const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
            const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(probe);
            if (connected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // What the server said on its error output.
    std::string Said() const {
        std::string text;
        if (FILE* file = std::fopen(log_.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, file))
                text += line;
            std::fclose(file);
        }
        return text;
    }
    ~SmallScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(log_.c_str());
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string log_ = "/tmp/kelvo-small-screen-" + std::to_string(getpid()) + ".log";
};

template <typename Function>
Function Toolkit(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

struct ChooserPlace {
    bool seen = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// Reads where the next file chooser stands once it has been mapped and has kept its place for
// a few ticks (the toolkit sizes it as it maps), then cancels it.
class ChooserMeasure : public wxModalDialogHook {
public:
    ChooserMeasure() {
        Register();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    }
    ~ChooserMeasure() override { Unregister(); }

    int Enter(wxDialog* dialog) override {
        if (auto* files = wxDynamicCast(dialog, wxFileDialog); files && files != shown_) {
            shown_ = files;
            steadyTicks_ = 0;
            timer_.Start(50);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown_) {
            shown_ = nullptr;
            timer_.Stop();
        }
    }

    ChooserPlace place;

private:
    void Poll() {
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (!shown_ || !shown_->IsModal() || !loop || loop->IsYielding())
            return;
        static const auto mapped = Toolkit<int (*)(void*)>("gtk_widget_get_mapped");
        static const auto size = Toolkit<void (*)(void*, int*, int*)>("gtk_window_get_size");
        static const auto position = Toolkit<void (*)(void*, int*, int*)>("gtk_window_get_position");
        static const auto respond = Toolkit<void (*)(void*, int)>("gtk_dialog_response");
        void* widget = shown_->GetHandle();
        if (!mapped || !size || !position || !respond || !mapped(widget))
            return;
        ChooserPlace now{true};
        position(widget, &now.x, &now.y);
        size(widget, &now.width, &now.height);
        const bool same = now.x == place.x && now.y == place.y && now.width == place.width && now.height == place.height;
        place = now;
        steadyTicks_ = same ? steadyTicks_ + 1 : 0;
        constexpr int kCancel = -6;
        if (steadyTicks_ >= 4)
            respond(widget, kCancel);
    }

    wxFileDialog* shown_ = nullptr;
    int steadyTicks_ = 0;
    wxTimer timer_;
};

// The child's code when the toolkit did not start on the test's screen.
constexpr int kToolkitDidNotStart = 3;

// Opens File > Open and Save As on Kelvo started on a screen of 1024×768 and checks that each
// chooser stands within it once it has kept its place; `prepare` runs once the toolkit is up.
void ExpectChoosersFitTheScreen(const std::function<bool(const TempFolder& home, CRtaApp* app)>& prepare) {
    SmallScreen screen;
    ASSERT_FALSE(screen.Display().empty()) << "the test's own virtual display (Xvfb) did not start";
    ASSERT_TRUE(screen.Accepts()) << "the test's own virtual display " << screen.Display()
                                  << " takes no client; it said: " << screen.Said();
    TempFolder home;
    const auto measure = [&] {
        setenv("DISPLAY", screen.Display().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
        // The chooser keeps its size among the toolkit's settings: in memory here, where no
        // session bus takes them.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        CRtaApp* app = nullptr;
        if (!StartApplication(app))
            return kToolkitDidNotStart;
        CHILD_CHECK(prepare(home, app));
        for (const int command : {wxID_OPEN, wxID_SAVEAS}) {
            ChooserMeasure measure;
            FrameCommand(command);
            const ChooserPlace& place = measure.place;
            std::fprintf(stderr, "%s: %dx%d at %d,%d\n", command == wxID_OPEN ? "Open" : "Save As", place.width,
                         place.height, place.x, place.y);
            CHILD_CHECK(place.seen);
            CHILD_CHECK(place.width > 300 && place.height > 200);  // a chooser, not a stub
            CHILD_CHECK(place.x >= 0 && place.y >= 0);
            CHILD_CHECK(place.x + place.width <= kScreenWidth);
            CHILD_CHECK(place.y + place.height <= kScreenHeight);
        }
        CMainFrame::Get()->Destroy();
        app->OnExit();
        return 0;
    };
    int code = InChild(measure);
    // A virtual display under load has refused a toolkit now and then and answered again at
    // once: the program starts again, in a fresh process, up to twice, a second apart. A
    // refusal that stays says what the display itself said.
    for (int attempt = 0; attempt < 2 && code == kToolkitDidNotStart; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        code = InChild(measure);
    }
    EXPECT_EQ(code, 0) << "the display " << screen.Display() << (screen.Accepts() ? " takes clients" : " takes no client")
                       << "; it said: " << screen.Said();
}

}  // namespace

TEST(FileDialogFitApp, OpenAndSaveAsFitA1024By768Screen) {
    ExpectChoosersFitTheScreen([](const TempFolder&, CRtaApp*) { return true; });
}

// The choosers open in the folder of the last file opened, whose name the path bar shows in
// full and which widens the chooser after it first stood on the screen: it stays within the
// screen all the same.
TEST(FileDialogFitApp, ChoosersStayOnTheScreenInTheFolderOfARecentFileOfALongName) {
    ExpectChoosersFitTheScreen([](const TempFolder& home, CRtaApp* app) {
        std::string name = "Loudspeaker measurements";
        while (name.size() < 140)
            name += " of the living room";
        name.resize(140);
        const std::filesystem::path folder = home.Path() / name;
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "woofer.pir";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            return false;
        std::fclose(out);
        app->DocManager()->AddFileToHistory(file.string());
        return app->DocManager()->GetLastDirectory() == folder.string();
    });
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

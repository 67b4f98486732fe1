// bench/StartupBench.cpp — time from process start to the main frame shown with the event loop
// idle, for a bare wx frame and for Kelvo, Dunx and Tarvi, each on a fresh settings folder
// (needs an X display; run under xvfb-run). Every iteration starts a bare frame next to the
// program, so "own_ms" is the program's own share measured under the same conditions.
#if __has_include(<wx/wx.h>)

#include "bench/startup/ProgramApps.h"
#include "platform/TerminationSignal.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kStartOption = "--start-for-timing=";
constexpr int kReportFd = 3;          // where a started program writes the moment it was idle
constexpr int kStartTimeoutMs = 30000; // a start that takes longer has hung

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- the started process ------------------------------------------------------------------

class BareFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame");
        SetTopWindow(frame);
        frame->Show(true);
        return true;
    }
};

wxApp* MakeApp(const std::string& program) {
    if (program == "kelvo")
        return MakeKelvoApp();
    if (program == "dunx")
        return MakeDunxApp();
    if (program == "tarvi")
        return MakeTarviApp();
    return new BareFrameApp;
}

// Starts `program` as its main does and, at the first idle moment with the main frame shown,
// writes the clock to the report descriptor and ends without the program's shutdown.
int StartForTiming(const std::string& program, char* argv0) {
    BlockTerminationSignals();
    wxApp* app = MakeApp(program);
    wxApp::SetInstance(app);
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    if (!wxEntryStart(argc, argv) || !app->CallOnInit())
        return 2;
    app->Bind(wxEVT_IDLE, [app](wxIdleEvent& event) {
        event.Skip();
        const wxWindow* top = app->GetTopWindow();
        if (!top || !top->IsShown())
            return;
        const std::string stamp = std::to_string(MonotonicNanoseconds()) + "\n";
        if (write(kReportFd, stamp.data(), stamp.size()) < 0)
            _exit(3);
        _exit(0);
    });
    app->OnRun();
    return 4;  // the loop ended before it was ever idle with the frame shown
}

// ---- the timing side ----------------------------------------------------------------------

struct FreshSettingsFolder {
    std::filesystem::path path;
    FreshSettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~FreshSettingsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Seconds from the spawn to the started program's idle report, or a negative number when it
// failed or hung.
double TimeOneStart(const std::string& program) {
    FreshSettingsFolder folder;
    if (folder.path.empty())
        return -1;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + folder.path.string());
    environment.push_back("XDG_CONFIG_HOME=" + (folder.path / ".config").string());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string option = kStartOption + program;
    char* argv[] = {self.data(), option.data(), nullptr};

    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end first: it may itself be the report descriptor's number.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    pid_t pid = 0;
    const std::int64_t start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }

    std::string report;
    pollfd wait{fds[0], POLLIN, 0};
    while (report.find('\n') == std::string::npos) {
        const int ready = poll(&wait, 1, kStartTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[64];
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        report.append(chunk, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (report.find('\n') == std::string::npos)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (report.find('\n') == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(std::stoll(report) - start) * 1e-9;
}

void StartUp(benchmark::State& state, const std::string& program) {
    static std::set<std::string> warmed;
    if (warmed.insert(program).second)
        TimeOneStart(program);  // a first start fills the file cache; it is not counted
    double bareSum = 0;
    double ownSum = 0;
    for (auto _ : state) {
        const double bare = program == "bare" ? 0 : TimeOneStart("bare");
        const double seconds = TimeOneStart(program);
        if (seconds < 0 || bare < 0) {
            state.SkipWithError(("could not start " + program + " (is there an X display?)").c_str());
            break;
        }
        state.SetIterationTime(seconds);
        bareSum += bare;
        ownSum += seconds - bare;
    }
    if (program != "bare" && state.iterations() > 0) {
        state.counters["bare_ms"] = bareSum * 1000 / static_cast<double>(state.iterations());
        state.counters["own_ms"] = ownSum * 1000 / static_cast<double>(state.iterations());
    }
}

}  // namespace

// Each repetition is one start; the median of the repetitions is the figure to read.
#define STARTUP_BENCHMARK(name, program)                                                        \
    BENCHMARK_CAPTURE(StartUp, name, std::string(program))                                      \
        ->UseManualTime()                                                                        \
        ->Unit(benchmark::kMillisecond)                                                          \
        ->Iterations(1)                                                                          \
        ->Repetitions(7)                                                                         \
        ->ReportAggregatesOnly(true)

STARTUP_BENCHMARK(bare_wx_frame, "bare");
STARTUP_BENCHMARK(kelvo, "kelvo");
STARTUP_BENCHMARK(dunx, "dunx");
STARTUP_BENCHMARK(tarvi, "tarvi");

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kStartOption, std::strlen(kStartOption)) == 0)
        return StartForTiming(argv[1] + std::strlen(kStartOption), argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

#include <cstdio>

// The headless build has no window system; the benchmark needs the GUI build.
int main() {
    std::puts("StartupBench needs the GUI build");
    return 0;
}

#endif

// tests/support/SoundServer.cpp — the sound-server conditions of the tests.
#include "SoundServer.h"

#include "ChildSpawn.h"

#include "RecordingMessages.h"

#include "audio/AsioWrapper.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundStream.h"
#include "platform/JackClient.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <dirent.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <jack/jack.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace jacktest {
namespace {

using childspawn::Reap;
using childspawn::Spawn;

bool Reachable(const std::string& name)
{
    std::vector<std::string> servers = JackClient::ReachableServers();
    return std::find(servers.begin(), servers.end(), name) != servers.end();
}

// A server just started takes connections on its socket a little before it takes clients;
// the tests start measuring once a client of their own got in.
bool TakesClients(const std::string& name)
{
    if (!Reachable(name)) return false;
    int status = 0;
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(name, "kelvo-ready", &status));
    if (!client) return false;
    jack_client_close(client);
    return true;
}

// A killed server leaves its socket and semaphore files behind.
void RemoveLeftovers(const std::string& name)
{
    if (name.empty()) return;
    const std::string uid = std::to_string(getuid());
    const std::string socketPrefix = "jack_" + name + "_";
    const std::string semaphorePrefix = "jack_sem." + uid + "_" + name + "_";
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            std::string file = e->d_name;
            if (file.rfind(socketPrefix, 0) == 0 || file.rfind(semaphorePrefix, 0) == 0)
                unlink(("/dev/shm/" + file).c_str());
        }
        closedir(dir);
    }
}

} // namespace

// One line from `fd` without its newline, waiting at most `timeoutMs` for each byte; empty
// when none came.
std::string ReadLine(int fd, int timeoutMs)
{
    std::string line;
    for (char c;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1 || read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

// Starts tools/`tool` --server `server` and `arguments` with pipes to its standard input
// (`toTool`) and from its standard output (`fromTool`), neither inherited by later children; -1
// when it did not start. Closing `toTool` ends the tools, which read their input until it closes.
pid_t SpawnServerTool(const char* tool, const std::string& server, int& toTool, int& fromTool,
                      const std::vector<std::string>& arguments)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    const std::string program = std::string(KELVO_BINARY_DIR) + "/bin/" + tool;
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>("--server"),
                            const_cast<char*>(server.c_str())};
    for (const std::string& argument : arguments) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toTool = in[1];
    fromTool = out[0];
    return pid;
}

std::vector<std::string> ServerCommand(const std::string& name)
{
    // Two lines that count: jackd's own options, then the driver and its options.
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(KELVO_SOUND_SERVER_OPTIONS);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        lines.emplace_back();
        for (std::string word; words >> word;) lines.back().push_back(word);
    }
    if (lines.size() != 2 || lines[1].empty()) return {};
    std::vector<std::string> command{"jackd"};
    command.insert(command.end(), lines[0].begin(), lines[0].end());
    command.insert(command.end(), {"--name", name, "-d"});
    command.insert(command.end(), lines[1].begin(), lines[1].end());
    return command;
}

namespace {

// Why SharedServer() found none, for the test's message.
std::string& LastReason()
{
    static std::string reason;
    return reason;
}

// The last `count` lines that `fd` holds, each indented, joined by newlines.
std::string LastLines(int fd, int count)
{
    std::string text;
    char chunk[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, chunk, sizeof chunk, at);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    std::string last;
    for (std::size_t i = lines.size() > std::size_t(count) ? lines.size() - count : 0; i < lines.size(); ++i)
        last += "\n    " + lines[i];
    return last;
}

// An unnamed file for a child's output, not inherited by later children; -1 when none.
int UnnamedFile()
{
    char path[] = "/tmp/kelvo-jackd-XXXXXX";
    const int fd = mkostemp(path, O_CLOEXEC);
    if (fd >= 0) unlink(path);
    return fd;
}

} // namespace

namespace {

// One start of `command`; StartServer's contract.
pid_t StartOnce(const std::vector<std::string>& command, const std::string& name, std::string& why)
{
    if (command.empty()) {
        why = "no server command in " KELVO_SOUND_SERVER_OPTIONS;
        return -1;
    }
    // jackd writes its errors unbuffered and the rest buffered (its banner comes out last):
    // kept apart, the errors can be shown on their own.
    const int output = UnnamedFile(), errors = UnnamedFile();
    pid_t pid = Spawn(command, output, errors);
    std::string ending = "jackd did not run";
    for (int i = 0; pid > 0 && i < 200; ++i) { // up to ten seconds on a loaded machine
        if (TakesClients(name)) {
            if (output >= 0) close(output);
            if (errors >= 0) close(errors);
            return pid;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ending = WIFEXITED(status) ? "jackd exited with status " + std::to_string(WEXITSTATUS(status))
                                       : "jackd ended on signal " + std::to_string(WTERMSIG(status));
            pid = -1;
        }
        if (pid > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid > 0) {
        ending = "jackd took no client within ten seconds";
        Reap(pid, SIGKILL);
        RemoveLeftovers(name);
    }
    std::string line;
    for (const std::string& word : command) line += (line.empty() ? "" : " ") + word;
    std::string said = errors >= 0 ? LastLines(errors, 6) : std::string();
    if (said.empty() && output >= 0) said = LastLines(output, 6);
    why = line + ": " + ending + (said.empty() ? ", and it printed nothing" : "; its last words:" + said);
    if (output >= 0) close(output);
    if (errors >= 0) close(errors);
    return -1;
}

// A place in JACK's registry of servers: the server's process and its name.
struct RegistryPlace {
    pid_t pid = 0;
    std::string server;
};

// The registry's places, read from its shared memory: a header of six 32-bit fields (the
// fifth its length), then eight places of a process id and "jack-<uid>:<server>:" each, the
// process id 0 in a free place. Empty when there is no registry or it reads otherwise.
std::vector<RegistryPlace> RegistryPlaces()
{
    constexpr int kPlaces = 8;
    constexpr std::size_t kFirstPlace = 24;
    std::ifstream in("/dev/shm/jack-shm-registry", std::ios::binary);
    std::vector<char> header(kFirstPlace);
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size())) || std::string(header.data(), 4) != "KCAJ")
        return {};
    std::uint32_t headerLength = 0;
    std::memcpy(&headerLength, header.data() + 16, sizeof headerLength);
    const std::size_t placeSize = (headerLength - kFirstPlace) / kPlaces;
    if (headerLength <= kFirstPlace || placeSize <= sizeof(pid_t) || placeSize > 4096) return {};
    header.resize(headerLength);
    if (!in.read(header.data() + kFirstPlace, static_cast<std::streamsize>(headerLength - kFirstPlace))) return {};
    std::vector<RegistryPlace> places;
    const std::string ours = "jack-" + std::to_string(getuid()) + ":";
    for (int i = 0; i < kPlaces; ++i) {
        const char* place = header.data() + kFirstPlace + i * placeSize;
        RegistryPlace p;
        std::memcpy(&p.pid, place, sizeof p.pid);
        const std::string name(place + sizeof(pid_t), strnlen(place + sizeof(pid_t), placeSize - sizeof(pid_t)));
        if (name.rfind(ours, 0) == 0 && name.size() > ours.size() && name.back() == ':')
            p.server = name.substr(ours.size(), name.size() - ours.size() - 1);
        places.push_back(p);
    }
    return places;
}

bool RegistryFull()
{
    const std::vector<RegistryPlace> places = RegistryPlaces();
    return !places.empty() && std::none_of(places.begin(), places.end(), [](const RegistryPlace& p) { return p.pid == 0; });
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace

int FreePlacesOfDeadServers()
{
    int freed = 0;
    for (const RegistryPlace& place : RegistryPlaces()) {
        if (place.pid == 0 || place.server.rfind("kelvo_", 0) != 0 || !ProcessGone(place.pid)) continue;
        // A server of the dead one's name takes over its place, and frees it when it ends as asked.
        RemoveLeftovers(place.server);
        std::string why;
        const pid_t pid = StartOnce(ServerCommand(place.server), place.server, why);
        if (pid <= 0) continue;
        Reap(pid, SIGTERM);
        RemoveLeftovers(place.server);
        ++freed;
    }
    return freed;
}

bool RegistryHolds(const std::string& name)
{
    const std::vector<RegistryPlace> places = RegistryPlaces();
    return std::any_of(places.begin(), places.end(), [&](const RegistryPlace& p) { return p.pid != 0 && p.server == name; });
}

pid_t StartServer(const std::vector<std::string>& command, const std::string& name, std::string& why)
{
    // Under CI a server that finds no place waits for one: other tests' servers end, and those
    // that died are taken back, rather than the test skipping.
    constexpr auto kPlaceWait = std::chrono::seconds(120);
    const auto since = std::chrono::steady_clock::now();
    for (;;) {
        const pid_t pid = StartOnce(command, name, why);
        if (pid > 0 || !RegistryFull()) return pid;
        if (FreePlacesOfDeadServers() > 0) continue;
        const auto waited = std::chrono::steady_clock::now() - since;
        if (!ServerRequired() || waited >= kPlaceWait) {
            why += "\n    JACK's registry of eight servers had no free place (waited " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
                   " s for one; a test that may skip does not wait)";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

namespace {

// A server started under the test conditions; stopped when its owner ends, never by a child
// forked from it (those leave with _exit, but a child that returned from main would not).
class OwnServer {
public:
    bool Start(const std::string& name, std::string& why)
    {
        owner_ = getpid();
        pid_ = StartServer(ServerCommand(name), name, why);
        if (pid_ <= 0) return false;
        name_ = name;
        return true;
    }
    void Stop()
    {
        if (pid_ > 0 && getpid() == owner_) {
            Reap(pid_, SIGTERM);
            RemoveLeftovers(name_);
        }
        pid_ = -1;
    }
    ~OwnServer() { Stop(); }

private:
    pid_t pid_ = -1;
    pid_t owner_ = -1;
    std::string name_;
};

} // namespace

std::string SharedServer()
{
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    if (env && *env) {
        if (Reachable(env)) return env;
        LastReason() = std::string("the server that JACK_DEFAULT_SERVER names, \"") + env + "\", does not answer";
        return {};
    }
    // Run by itself: a server of this process's own, as the test script starts one.
    static OwnServer own;
    const std::string name = "kelvo_road_" + std::to_string(getpid());
    std::string why;
    if (!own.Start(name, why)) {
        LastReason() = "the sound server of this test's own did not start: " + why;
        std::fprintf(stderr, "%s\n", LastReason().c_str());
        return {};
    }
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    std::fprintf(stderr, "measuring through a sound server of this test's own: %s\n", name.c_str());
    return name;
}

bool ServerRequired() { return childspawn::ServerRequired(); }

std::string NoServerReason() { return LastReason().empty() ? "none was found" : LastReason(); }

int ServerPeriod(const std::string& server)
{
    struct Idle : JackClient::Handler {
        void Process(int) override {}
    } idle;
    JackClient probe;
    std::string error;
    if (!probe.Open(server, "period_probe", &idle, error)) return 0;
    const int frames = probe.BufferSize();
    probe.Close();
    return frames;
}

int DriverIndexOf(const std::string& server)
{
    CSoundAsio& s = GetSoundAsio();
    const auto find = [&] {
        const unsigned count = s.GetDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name;
            if (s.GetDriverName(i, name) && name == server) return static_cast<int>(i);
        }
        return -1;
    };
    // The list waits only briefly for a server the library has not spoken of; asked by name,
    // it is waited for, as an open by name does.
    const int index = find();
    if (index >= 0 || JackClient::StateOf(server) != JackClient::ServerState::Running) return index;
    return find();
}

bool ChooseServer(const std::string& server)
{
    const int index = DriverIndexOf(server);
    if (index < 0) return false;
    AsioSetDevice(server, 0, 0);
    return true;
}

SharedServerLock::SharedServerLock()
{
    // One lock per shared server (test runs on other servers go on undisturbed); children
    // such as the simulator must not inherit it.
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    std::string path = "/tmp/kelvo-audio-tests-" + std::to_string(getuid()) + "-" +
                       (env && *env ? env : "default") + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    for (int i = 0; i < 3000 && fd_ >= 0; ++i) { // up to five minutes
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

SharedServerLock::~SharedServerLock()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}

PrivateServer::PrivateServer(const std::string& label, std::vector<std::string> driverOptions)
    : driverOptions_(std::move(driverOptions))
{
    // Named after this process, so that test runs beside each other do not meet and a server
    // left running by a test that failed and left its process at once does not stand in for
    // the next test's.
    name_ = "kelvo_" + label + "_" + std::to_string(getpid());
    Restart();
}

bool PrivateServer::Restart()
{
    if (pid_ > 0) return true;
    RemoveLeftovers(name_);
    std::vector<std::string> command = ServerCommand(name_);
    if (!command.empty()) command.insert(command.end(), driverOptions_.begin(), driverOptions_.end());
    pid_ = StartServer(command, name_, why_);
    if (pid_ <= 0) {
        why_ = "the private sound server did not start: " + why_;
        std::fprintf(stderr, "%s\n", why_.c_str());
        return false;
    }
    return true;
}

namespace {

// Whether every thread of process `pid` has stopped: the signal stops them one by one, and a
// request the server's thread is still handling would otherwise be answered after Pause.
bool AllThreadsStopped(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return true;  // gone: nothing runs
    bool stopped = true;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + e->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text)) continue;  // a thread that just ended
        const size_t close = text.rfind(')');
        if (close == std::string::npos || close + 2 >= text.size()) continue;
        const char state = text[close + 2];
        if (state != 'T' && state != 't') stopped = false;
    }
    closedir(dir);
    return stopped;
}

} // namespace

namespace {

// Whether process `pid` holds the lock of the user's registry of servers, which every server
// and client of the machine takes while it registers or drops a client: the JACK library's
// semaphore, 0 while held, and the process that last took or gave it.
bool HoldsServerRegistryLock(pid_t pid)
{
    constexpr key_t kRegistryLockKey = 0x282929;
    const int lock = semget(kRegistryLockKey, 1, 0);
    return lock >= 0 && semctl(lock, 0, GETVAL) == 0 && semctl(lock, 0, GETPID) == pid;
}

} // namespace

void PrivateServer::Pause()
{
    // Stopped while it holds the registry's lock (a look of this or another test opened a
    // client on it a moment before), the server would stop every server and client of the
    // machine with it, which a hung server of a user does only by that bad luck: such a stop
    // is taken back and made again a moment later.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return;
        for (int i = 0; i < 500 && !AllThreadsStopped(pid_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!HoldsServerRegistryLock(pid_)) return;
        kill(pid_, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PrivateServer::Resume()
{
    // Also after a pause made in a child process of the test, which this copy did not see.
    if (pid_ > 0) kill(pid_, SIGCONT);
}

PrivateServer::~PrivateServer()
{
    Resume();
    Reap(pid_, SIGTERM);
    pid_ = -1;
    RemoveLeftovers(name_);
    // A server killed where it stood, by the test or because it did not end as asked, holds
    // its place in the registry of eight for good: every run would take one more until no
    // server starts. One of its name that ends as asked gives the place back.
    if (RegistryHolds(name_)) {
        if (Restart()) Kill();
        RemoveLeftovers(name_);
    }
}

void PrivateServer::KillStuck()
{
    Resume();
    Reap(pid_, SIGKILL);
    pid_ = -1;
    RemoveLeftovers(name_);
    if (Restart()) Kill();
}

void PrivateServer::Kill()
{
    Resume();
    // A terminating server tells its clients it is going; it also frees its place in the
    // server registry, which a killed one would hold for good.
    Reap(pid_, SIGTERM);
    pid_ = -1;
}

void PrivateServer::KillWhereItStands()
{
    Reap(pid_, SIGKILL);
    pid_ = -1;
}

// The watching client runs in a process of its own (tools/XrunCounter): a second client
// inside the measuring process made the client library crash or stall now and then.
struct XrunWatch::Impl {
    pid_t pid = -1;
    int toCounter = -1;   // closing it ends the counter
    int fromCounter = -1; // "ready", then one line per xrun
    std::atomic<int> count{0};
    bool ready = false;
    std::thread reader;
};

XrunWatch::XrunWatch(const std::string& server) : impl_(new Impl)
{
    impl_->pid = SpawnServerTool("XrunCounter", server, impl_->toCounter, impl_->fromCounter);
    if (impl_->pid <= 0) return;

    // Wait until its client runs, so no xrun of the measurement goes uncounted.
    std::string text;
    for (char c; text.find("ready\n") == std::string::npos; text += c) {
        pollfd p{impl_->fromCounter, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1 || read(impl_->fromCounter, &c, 1) != 1) break;
    }
    impl_->ready = text.find("ready\n") != std::string::npos;
    impl_->reader = std::thread([impl = impl_] {
        char c;
        while (read(impl->fromCounter, &c, 1) == 1)
            if (c == 'x') impl->count.fetch_add(1);
    });
}

XrunWatch::~XrunWatch()
{
    if (impl_->toCounter >= 0) close(impl_->toCounter);
    if (impl_->pid > 0) {
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = waitpid(impl_->pid, nullptr, WNOHANG) == impl_->pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) Reap(impl_->pid, SIGKILL);
    }
    if (impl_->reader.joinable()) impl_->reader.join();
    if (impl_->fromCounter >= 0) close(impl_->fromCounter);
    delete impl_;
}

bool XrunWatch::Watching() const { return impl_->ready; }

int XrunWatch::Count() const { return impl_->count.load(); }

int XrunWatch::SettledCount() const
{
    // The server tells its clients of an xrun from another thread than the cycle's, and the
    // counter passes it on within its 20 ms poll: a few periods cover both.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return Count();
}

void PauseBeforeTheNextRun(int disturbedRuns, std::string& story, const XrunWatch* watch)
{
    // A machine that loses cycles mostly does so in bursts (a virtual machine whose host is
    // busy, a compiler starting up beside the tests): the runs spread out, 1, 2, 4 and 8 s
    // apart, so that one burst does not take every one of them.
    const int pause = 1 << std::min(disturbedRuns - 1, 3);
    char line[96];
    std::snprintf(line, sizeof line, "waiting %d s before the next run\n", pause);
    story += line;
    std::fputs(line, stderr);
    std::this_thread::sleep_for(std::chrono::seconds(pause));
    if (!watch || !watch->Watching()) return;
    // A burst longer than the pause (a build beside the tests for minutes): the next run waits
    // until the idle server has run 3 s without losing a cycle, for at most a minute.
    const auto began = std::chrono::steady_clock::now();
    const auto limit = began + std::chrono::seconds(60);
    auto quietSince = began;
    int seen = watch->Count();
    while (std::chrono::steady_clock::now() - quietSince < std::chrono::seconds(3) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (const int now = watch->Count(); now != seen) {
            seen = now;
            quietSince = std::chrono::steady_clock::now();
        }
    }
    const long waited =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count());
    if (waited > 3100) {
        std::snprintf(line, sizeof line, "the server lost cycles while idle: waited %.1f s more\n", waited / 1000.0);
        story += line;
        std::fputs(line, stderr);
    }
}

UndisturbedRuns::UndisturbedRuns(const std::string& server, int attempts, LostCycles lostCycles)
    : watch_(std::make_unique<XrunWatch>(server)), attempts_(attempts), lostCycles_(lostCycles)
{
}

UndisturbedRuns::~UndisturbedRuns() = default;

bool UndisturbedRuns::Run(const std::function<bool()>& measure, const std::function<void()>& beforeRepeat)
{
    if (!watch_->Watching()) {
        story_ += "the xrun counter did not start: no run can be told undisturbed\n";
        return false;
    }
    // A run that lost cycles is right to say that the device lost samples: that word belongs
    // to the run given up, not to the one judged.
    std::size_t givenUpFrom = 0;
    bool givenUp = false;
    auto forgetGivenUpRunsWord = [&] {
        RecordingMessages* messages = RecordingMessages::Current();
        if (!givenUp || !messages || messages->shown.size() < givenUpFrom) return;
        auto& shown = messages->shown;
        shown.erase(std::remove_if(shown.begin() + static_cast<std::ptrdiff_t>(givenUpFrom), shown.end(),
                                   [](const std::string& text) {
                                       return text == kSamplesLostText || text.rfind("This computer is", 0) == 0;
                                   }),
                    shown.end());
    };
    while (runs_ < attempts_) {
        if (runs_ > 0 && beforeRepeat) beforeRepeat();
        forgetGivenUpRunsWord();
        RecordingMessages* messages = RecordingMessages::Current();
        const std::size_t shownBefore = messages ? messages->shown.size() : 0;
        const int before = watch_->SettledCount();
        const bool finished = measure();
        const int lost = watch_->SettledCount() - before;
        ++runs_;
        char line[96];
        std::snprintf(line, sizeof line, "run %d: %s, %d lost server cycles\n", runs_,
                      finished ? "finished" : "did not finish", lost);
        story_ += line;
        std::fputs(line, stderr);
        if (lost == 0) return finished;
        // A run that measures again what lost samples spoiled still gives up on a second loss
        // in a row, with the word: that run did not finish.
        const bool gaveUp = messages && std::find(messages->shown.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                                  messages->shown.end(), kSamplesLostText) != messages->shown.end();
        if (finished && !gaveUp && lostCycles_ == LostCycles::MeasuredAgainByTheRun) return true;
        givenUp = true;
        givenUpFrom = shownBefore;
        forgetGivenUpRunsWord();
        if (runs_ < attempts_) PauseBeforeTheNextRun(runs_, story_, watch_.get());
    }
    story_ += "every run lost server cycles: none of them is judged\n";
    return false;
}

CycleStaller::CycleStaller(const std::string& server)
{
    pid_ = SpawnServerTool("CycleStaller", server, toStaller_, fromStaller_);
    ready_ = pid_ > 0 && ReadLine(fromStaller_, 10000) == "ready";
}

CycleStaller::~CycleStaller()
{
    if (toStaller_ >= 0) close(toStaller_); // its standard input closes: it ends
    if (pid_ > 0) {
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) Reap(pid_, SIGKILL);
    }
    if (fromStaller_ >= 0) close(fromStaller_);
}

bool CycleStaller::Stall(int milliseconds)
{
    if (!ready_) return false;
    const std::string request = "stall " + std::to_string(milliseconds) + "\n";
    if (write(toStaller_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return false;
    return ReadLine(fromStaller_, 10000 + milliseconds) == "stalled";
}

namespace {

// What a running simulator stands in for: the physical ports of its channels on its server,
// for the clients whose port names start with one of its prefixes.
struct StandIn {
    const Simulator* simulator;
    std::string server;
    std::vector<std::string> watch;
    int channels = 2;
};

std::mutex standInsMutex;
std::vector<StandIn> standIns;

// Whether none of `client`'s ports that `s` watches is still connected to a physical port that
// `s` stands in for.
bool MovedBy(const StandIn& s, const JackClient& client)
{
    const std::vector<std::string> playback = client.PhysicalPorts(true);
    const std::vector<std::string> capture = client.PhysicalPorts(false);
    for (const bool output : {true, false}) {
        const std::vector<std::string>& physical = output ? playback : capture;
        const int count = output ? client.OutputCount() : client.InputCount();
        for (int i = 0; i < count; ++i) {
            const std::string port = client.OwnPortName(output, i);
            const bool watched = std::any_of(s.watch.begin(), s.watch.end(), [&](const std::string& prefix) {
                return port.compare(0, prefix.size(), prefix) == 0;
            });
            if (!watched) continue;
            for (const std::string& other : client.ConnectionsOf(port)) {
                const auto at = std::find(physical.begin(), physical.end(), other);
                if (at != physical.end() && at - physical.begin() < s.channels) return false;
            }
        }
    }
    return true;
}

// A stream's start waits here until the simulators on its server have moved its connections to
// themselves: a capture that began before would record the silent physical ports for a while.
void WaitUntilWired(const JackClient& client)
{
    std::vector<StandIn> now;
    {
        std::lock_guard<std::mutex> lock(standInsMutex);
        for (const StandIn& s : standIns)
            if (s.server == client.ServerName()) now.push_back(s);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const StandIn& s : now)
        while (!MovedBy(s, client)) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the loopback simulator did not wire the stream within ten seconds\n");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
}

} // namespace

Simulator::Simulator(const std::string& server, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{std::string(KELVO_BINARY_DIR) + "/bin/LoopbackSimulator", "--server", server};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Its own words go to the test's output: a simulator that does not come up says why.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = Spawn(argv, fds[1], STDERR_FILENO);
    close(fds[1]);
    if (pid_ > 0) {
        pollfd p{fds[0], POLLIN, 0};
        char text[16] = {};
        if (poll(&p, 1, 10000) == 1 && read(fds[0], text, 5) == 5) ready_ = std::string(text) == "ready";
    }
    close(fds[0]);
    if (!ready_) return;
    StandIn standIn{this, server, {}, 2};
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--watch") standIn.watch.push_back(arguments[i + 1]);
        if (arguments[i] == "--channels") standIn.channels = std::stoi(arguments[i + 1]);
        if (arguments[i] == "--server") standIn.server = arguments[i + 1];
    }
    std::lock_guard<std::mutex> lock(standInsMutex);
    standIns.push_back(standIn);
    JackClient::SetConnectedHook(WaitUntilWired);
}

Simulator::~Simulator()
{
    {
        std::lock_guard<std::mutex> lock(standInsMutex);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [this](const StandIn& s) { return s.simulator == this; }),
                       standIns.end());
    }
    Reap(pid_, SIGTERM);
}

bool Simulator::EndsWithin(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return true;
}

double SparseResponse::TapSum() {
    double sum = 0;
    for (double h : kTaps)
        sum += h;
    return sum;
}

std::string SparseResponse::FirArgument() {
    std::vector<double> fir(kAt[5] + 1, 0.0);
    for (int i = 0; i < 6; ++i)
        fir[static_cast<std::size_t>(kAt[i])] = kTaps[i];
    std::string argument;
    for (double v : fir)
        argument += std::to_string(v) + ",";
    argument.pop_back();
    return argument;
}

} // namespace jacktest

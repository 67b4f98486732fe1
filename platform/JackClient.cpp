// platform/JackClient.cpp — JACK client: server discovery, ports and callbacks.
#include "platform/JackClient.h"

#include "platform/ProgramStart.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// What a client's callbacks and the threads of its calls hold: a client given up while a call
// still waits in the server lives on here until that call returns and closes it, and its
// callbacks reach no owner any more.
struct JackClient::Link {
    std::string server;
    jack_client_t* client = nullptr;
    std::atomic<JackClient*> owner{nullptr};
    std::atomic<int> inCallback{0};
    // Under the account's lock. A client is given up at most once, and then for good.
    bool givenUp = false;
    bool waitingForTurn = false;  // a call of it waits for the library's turn
    bool inLibrary = false;       // a call of it is inside the client library, on its server
    bool blamed = false;          // its given-up call counts against its server
    bool live = false;            // its client is active, or a given-up call may have left it so
    std::string refusedFor;       // the server whose active client refused its open
    bool refusedAsLost = false;   // its open was refused: the library holds a server as gone
};

namespace {

// The client library writes to the server's socket, also from a call given up on a stopped
// server that is then killed: the write must fail as that call's error, not end the process
// with SIGPIPE, which it does by default. Children started by the programs get the default
// action back (platform/ProgramStart).
// Asked at every open, not once: whatever set the default action back since is undone, and
// a handler of the program's own is left alone.
void IgnoreBrokenPipes()
{
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
}

jack_client_t* C(void* p) { return static_cast<jack_client_t*>(p); }

const char* const kNoAnswerText = "the server does not answer";
// Beside the library's status bits and kNoAnswer: refused while the library holds a server as
// gone and a client is open.
constexpr int kServerLost = 1 << 29;

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The one account of the servers this process calls. The client library holds one lock for
// the whole process across every open and close of a client, of any server: an open or close
// waiting on a stopped server keeps every other from starting. So the account also knows
// whose open or close holds that turn, to tell a server that does not answer from one that
// only waits behind it.
struct Account {
    std::mutex mutex;
    std::condition_variable changed;  // a call returned, was given up or left the turn
    // Servers on which a call was given up and has not returned yet: they do not answer, so
    // no later open waits on them again, until the server answers that call.
    std::map<std::string, int> unanswered;
    std::set<std::string> seenRunning;  // a server that no longer runs is gone, not absent
    // The library's last word on each server: an open of ours that reached it or failed, or
    // its notice that it went. A word younger than kVerdictLifetimeMs stands; a client of ours
    // open on a server keeps its word standing until the library says the server went.
    struct Verdict {
        JackClient::ServerState state = JackClient::ServerState::Absent;
        long long atNs = 0;
    };
    std::map<std::string, Verdict> verdicts;
    std::map<std::string, int> openOn;  // clients of ours open per server
    std::set<std::string> probing;      // asked of a probe process that has not answered yet
    const JackClient::Link* inTurn = nullptr;  // whose open or close is in the library now
    // Clients per server that are active, or that a given-up call may have left active. The
    // library ends the process (in the active client's thread) when it closes a client of one
    // server beside an active client of another: while a server has one here, no client of
    // another is opened (refused) or closed (left until it has none).
    std::map<std::string, int> live;
    // The library keeps one mark for the whole process that its server runs. A client whose
    // connection to its server breaks clears it: one whose server went, or the half-made
    // client of an open that reached a server and then failed. The next open, of any server,
    // then closes and frees every client the process still has, behind their owners' backs.
    // So while the mark may be clear and a client is open, no open is made; with no client
    // open, the next open starts the library afresh.
    int openClients = 0;        // opened in turn and not closed yet
    bool serverLost = false;    // the mark may be clear
    // Once the process exits, calls that return find nothing of theirs left to do.
    std::atomic<bool> exiting{false};
    bool watchingExit = false;
};

// Never destroyed: the threads of calls given up may return while the process exits, after
// the static objects are gone.
Account& TheAccount()
{
    static Account* const account = new Account;
    return *account;
}

// From the first given-up call on: the exit handler registered then runs before the
// destructors of the client library's static objects, which were made before it.
void WatchExitLocked(Account& account)
{
    if (account.watchingExit) return;
    account.watchingExit = true;
    std::atexit([] {
        Account& account = TheAccount();
        account.exiting.store(true);
        account.changed.notify_all();
    });
}

bool HasUnansweredCallLocked(const Account& account, const std::string& server)
{
    auto found = account.unanswered.find(server);
    return found != account.unanswered.end() && found->second > 0;
}

void CountUnansweredLocked(Account& account, const std::string& server, int change)
{
    if ((account.unanswered[server] += change) <= 0) account.unanswered.erase(server);
}

void SetLiveLocked(Account& account, JackClient::Link& link, bool live)
{
    if (link.live == live) return;
    link.live = live;
    if ((account.live[link.server] += live ? 1 : -1) <= 0) account.live.erase(link.server);
    account.changed.notify_all();
}

void SetLive(JackClient::Link& link, bool live)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    SetLiveLocked(account, link, live);
}

// A server other than `server` with a client that is or may be active; empty when none.
std::string LiveElsewhereLocked(const Account& account, const std::string& server)
{
    for (const auto& [name, count] : account.live)
        if (name != server && count > 0) return name;
    return {};
}

bool LibraryHoldsAServerLostLocked(const Account& account) { return account.serverLost && account.openClients > 0; }

// Under the account's lock: the library's word on `server`, now.
void NoteStateLocked(Account& account, const std::string& server, JackClient::ServerState state)
{
    account.verdicts[server] = {state, NowNs()};
}

void NoteVerdictLocked(Account& account, const std::string& server, bool runs)
{
    if (runs) account.seenRunning.insert(server);
    const JackClient::ServerState state = runs                               ? JackClient::ServerState::Running
                                          : account.seenRunning.count(server) ? JackClient::ServerState::Gone
                                                                              : JackClient::ServerState::Absent;
    account.verdicts[server] = {state, NowNs()};
}

// An open in turn on `server` returned: a client more, or one that may have cleared the
// library's mark. Either way the library has said whether the server runs: an open that
// reached no server says it does not, one that the server failed says nothing of it.
void NoteOpened(const std::string& server, bool opened, int status)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (opened) {
        ++account.openClients;
        ++account.openOn[server];
        NoteVerdictLocked(account, server, true);
    } else if (status & JackServerError) {
        account.serverLost = true;
    } else if (status & JackServerFailed) {
        NoteVerdictLocked(account, server, false);
    }
}

void NoteClosed(const std::string& server)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (--account.openOn[server] <= 0) account.openOn.erase(server);
    if (--account.openClients <= 0) {
        account.openClients = 0;
        account.serverLost = false;
        account.changed.notify_all();
    }
}

// On the library's notification thread, once it cleared its mark for a client's server: the
// server went, whatever our clients of it still hold.
void NoteServerLost(const std::string& server)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    account.serverLost = true;
    NoteVerdictLocked(account, server, false);
}

bool HasUnansweredCall(const std::string& server)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return HasUnansweredCallLocked(account, server);
}

enum class TurnCall { Open, Close };

// Makes `call` (an open or a close of the link's client) in the library's turn, one at a time
// in this process. A close also waits until no other server has an active client; an open is
// not made then (the link's refusedFor names that server). A call whose client was given up
// while it waited is not made, unless `evenGivenUp` (the close that ends a given-up client);
// none is made once the exit began.
bool InTurn(JackClient::Link& link, bool evenGivenUp, TurnCall kind, const std::function<void()>& call)
{
    Account& account = TheAccount();
    std::unique_lock<std::mutex> lock(account.mutex);
    link.waitingForTurn = true;
    link.inLibrary = false;
    account.changed.notify_all();
    const auto refused = [&] { return account.exiting.load() || (link.givenUp && !evenGivenUp); };
    const auto free = [&] {
        return !account.inTurn && (kind == TurnCall::Open || LiveElsewhereLocked(account, link.server).empty());
    };
    account.changed.wait(lock, [&] { return free() || refused(); });
    link.waitingForTurn = false;
    if (refused()) return false;
    if (kind == TurnCall::Open) {
        link.refusedFor = LiveElsewhereLocked(account, link.server);
        link.refusedAsLost = LibraryHoldsAServerLostLocked(account);
        if (!link.refusedFor.empty() || link.refusedAsLost) return false;
    }
    account.inTurn = &link;
    link.inLibrary = true;
    lock.unlock();
    call();
    lock.lock();
    account.inTurn = nullptr;
    link.inLibrary = false;
    account.changed.notify_all();
    return true;
}

// Closes the link's client in the library's turn, as InTurn makes a call; a closed client is
// no longer active.
void CloseInTurn(JackClient::Link& link, bool evenGivenUp)
{
    InTurn(link, evenGivenUp, TurnCall::Close, [&] {
        jack_client_close(link.client);
        link.client = nullptr;
        NoteClosed(link.server);
        SetLive(link, false);
    });
}

// A callback of the server's threads, passed on while the client has its owner.
template <class Pass>
void ToOwner(void* arg, Pass&& pass)
{
    auto* link = static_cast<JackClient::Link*>(arg);
    link->inCallback.fetch_add(1);
    if (JackClient* owner = link->owner.load()) pass(*owner);
    link->inCallback.fetch_sub(1);
}

std::string StatusText(int statusBits)
{
    if (statusBits & JackClient::kNoAnswer) return kNoAnswerText;
    if (statusBits & kServerLost) return "the client library holds a server as gone until every client is closed";
    const auto status = static_cast<jack_status_t>(statusBits);
    std::string text;
    auto add = [&](jack_status_t bit, const char* what) {
        if (status & bit) {
            if (!text.empty()) text += ", ";
            text += what;
        }
    };
    add(JackServerFailed, "server not reachable");
    add(JackServerError, "server communication error");
    add(JackNoSuchClient, "no such client");
    add(JackLoadFailure, "load failure");
    add(JackInitFailure, "init failure");
    add(JackShmFailure, "shared memory failure");
    add(JackVersionError, "protocol version mismatch");
    add(JackInvalidOption, "invalid option");
    add(JackNameNotUnique, "client name not unique");
    if (text.empty()) text = "failure";
    return text;
}

void SilenceJackErrors()
{
    // A probe of a server that is not running is an expected answer, not an error.
    static bool done = false;
    if (!done) {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        done = true;
    }
}

// The probe program: beside this program, else where this build put it.
std::string ProbeProgram()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + "kelvo-jack-probe";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return KELVO_JACK_PROBE;
}

// How long a look waits for a probe beyond the server it asks for: past it the server keeps
// the library's last word (or is not listed yet) until the probe answers. Another program's
// server that stands still would otherwise hold every look for the probe's whole wait.
constexpr long long kShortLookMs = 250;

// Asks the library of each of `names` at once, each in a probe process of its own, and notes
// its word: a server that does not answer holds a call there, not here. A probe that has not
// answered by its own wait and the time its start takes is ended, and its server counts as
// not answering. Returns once the library spoke of `waitedFor` and the others had
// kShortLookMs; the probes go on meanwhile, and their word comes in when they answer.
void ProbeInProcessesOfTheirOwn(const std::vector<std::string>& names, const std::string& waitedFor)
{
    Account& account = TheAccount();
    std::vector<std::string> asked;
    {
        std::lock_guard<std::mutex> lock(account.mutex);
        for (const std::string& name : names)
            if (account.probing.insert(name).second) asked.push_back(name);
    }
    if (!asked.empty()) {
        const std::string program = ProbeProgram();
        std::vector<pid_t> probes;
        for (const std::string& name : asked) probes.push_back(StartProgram({program, name}));
        std::thread([asked, probes] {
            std::vector<JackClient::ServerState> states(asked.size(), JackClient::ServerState::Absent);
            std::vector<bool> answered(asked.size(), false);
            const long long deadline = NowNs() + (JackClient::kAnswerWaitMs + 1000) * 1000000LL;
            const auto note = [&](size_t i) {
                Account& account = TheAccount();
                std::lock_guard<std::mutex> lock(account.mutex);
                if (states[i] == JackClient::ServerState::NotAnswering) NoteStateLocked(account, asked[i], states[i]);
                else NoteVerdictLocked(account, asked[i], states[i] == JackClient::ServerState::Running);
                account.probing.erase(asked[i]);
                account.changed.notify_all();
            };
            for (size_t left = asked.size(); left > 0;) {
                for (size_t i = 0; i < probes.size(); ++i) {
                    if (answered[i]) continue;
                    int status = 0;
                    const bool ended = probes[i] <= 0 || waitpid(probes[i], &status, WNOHANG) == probes[i];
                    if (!ended && NowNs() < deadline) continue;
                    if (!ended) {
                        kill(probes[i], SIGKILL);
                        waitpid(probes[i], nullptr, 0);
                        states[i] = JackClient::ServerState::NotAnswering;
                    } else {
                        const int code = probes[i] > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                        if (code == static_cast<int>(JackServerProbeAnswer::Runs))
                            states[i] = JackClient::ServerState::Running;
                        else if (code == static_cast<int>(JackServerProbeAnswer::NoAnswer))
                            states[i] = JackClient::ServerState::NotAnswering;
                    }
                    answered[i] = true;
                    --left;
                    note(i);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }).detach();
    }
    const long long shortUntil = NowNs() + kShortLookMs * 1000000LL;
    std::unique_lock<std::mutex> lock(account.mutex);
    // The server the caller asks for is waited for until the library first speaks of it; any
    // other, and one it has spoken of, briefly and only by the look that sent the probe: later
    // looks take the last word at once until the probe answers.
    const auto allHeard = [&] {
        for (const std::string& name : names) {
            if (!account.probing.count(name)) continue;
            if (name == waitedFor && !account.verdicts.count(name)) return false;
            const bool sentHere = std::find(asked.begin(), asked.end(), name) != asked.end();
            if (sentHere && NowNs() < shortUntil) return false;
        }
        return true;
    };
    // The probes end by their own deadline; this wait is bounded the same, with a margin.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(JackClient::kAnswerWaitMs + 1500);
    while (!allHeard() && std::chrono::steady_clock::now() < until)
        account.changed.wait_for(lock, std::chrono::milliseconds(10));
}

// Names a classic server leaves in its registry of sockets: only where to look. Whether a
// server of that name runs is asked of the client library, as for every other name.
std::vector<std::string> ClassicServerNames()
{
    std::vector<std::string> names;
    const std::string suffix = "_" + std::to_string(getuid()) + "_0";
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string file = e->d_name;
            if (file.rfind("jack_", 0) != 0 || file.size() <= 5 + suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            names.push_back(file.substr(5, file.size() - 5 - suffix.size()));
        }
        closedir(dir);
    }
    return names;
}

// What the account knows of `name` without asking the library; false when it must be asked.
bool KnownStateLocked(const Account& account, const std::string& name, JackClient::ServerState& state)
{
    if (HasUnansweredCallLocked(account, name)) {
        state = JackClient::ServerState::NotAnswering;
        return true;
    }
    const auto verdict = account.verdicts.find(name);
    const bool heard = verdict != account.verdicts.end();
    // A client of ours still open there: the server runs until the library says it went.
    const auto open = account.openOn.find(name);
    if (open != account.openOn.end() && open->second > 0 &&
        (!heard || verdict->second.state == JackClient::ServerState::Running)) {
        state = JackClient::ServerState::Running;
        return true;
    }
    if (heard && NowNs() - verdict->second.atNs < JackClient::kVerdictLifetimeMs * 1000000LL) {
        state = verdict->second.state;
        return true;
    }
    return false;
}

// What the account holds of `name` once it was asked: a probe still out leaves the library's
// last word standing, however old.
JackClient::ServerState LastWordLocked(const Account& account, const std::string& name)
{
    JackClient::ServerState state = JackClient::ServerState::Absent;
    if (KnownStateLocked(account, name, state)) return state;
    const auto verdict = account.verdicts.find(name);
    return verdict == account.verdicts.end() ? JackClient::ServerState::Absent : verdict->second.state;
}

JackClient::ConnectedHook connectedHook = nullptr;

} // namespace

JackClient::~JackClient() { Close(); }

void JackClient::SetConnectedHook(ConnectedHook hook) { connectedHook = hook; }

std::vector<std::string> JackClient::ReachableServers()
{
    std::vector<std::string> candidates = ClassicServerNames();
    {
        Account& account = TheAccount();
        std::lock_guard<std::mutex> lock(account.mutex);
        candidates.insert(candidates.end(), account.seenRunning.begin(), account.seenRunning.end());
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    const std::string defaultServer = env && *env ? env : "default";
    candidates.erase(std::remove(candidates.begin(), candidates.end(), defaultServer), candidates.end());
    candidates.insert(candidates.begin(), defaultServer);
    // Those the account cannot tell are asked all at once.
    std::vector<std::string> unknown;
    {
        Account& account = TheAccount();
        std::lock_guard<std::mutex> lock(account.mutex);
        for (const std::string& name : candidates) {
            ServerState state;
            if (!KnownStateLocked(account, name, state)) unknown.push_back(name);
        }
    }
    if (!unknown.empty()) ProbeInProcessesOfTheirOwn(unknown, defaultServer);
    std::vector<std::string> servers;
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    for (const std::string& name : candidates)
        if (LastWordLocked(account, name) == ServerState::Running)
            servers.push_back(name);
    return servers;
}

JackClient::ServerState JackClient::StateOf(const std::string& name)
{
    Account& account = TheAccount();
    ServerState state = ServerState::Absent;
    {
        std::lock_guard<std::mutex> lock(account.mutex);
        if (KnownStateLocked(account, name, state)) return state;
    }
    ProbeInProcessesOfTheirOwn({name}, name);
    std::lock_guard<std::mutex> lock(account.mutex);
    return LastWordLocked(account, name);
}

bool JackClient::Answers(const std::string& name) { return StateOf(name) == ServerState::Running; }

bool JackClient::AwaitsAnswer(const std::string& name) { return HasUnansweredCall(name); }

bool JackClient::AnsweredInTime(Call call, int& result, long long deadlineNs, bool knownUnanswered)
{
    struct Wait {  // under the account's lock
        bool done = false;
        int result = 0;
    };
    auto wait = std::make_shared<Wait>();
    std::shared_ptr<Link> link = link_;
    blockedBy_.clear();
    std::thread([wait, link, call = std::move(call)] {
        {
            Account& account = TheAccount();
            std::lock_guard<std::mutex> lock(account.mutex);
            link->inLibrary = true;  // until a call of the turn waits for it
        }
        const int r = call(*link);
        Account& account = TheAccount();
        std::unique_lock<std::mutex> lock(account.mutex);
        link->inLibrary = false;
        if (account.exiting.load()) return;
        wait->done = true;
        wait->result = r;
        account.changed.notify_all();
        if (!link->givenUp) return;
        lock.unlock();
        // Nobody waits for this call any more: the client it leaves goes now that the
        // server answered, and the server counts again.
        if (link->client) CloseInTurn(*link, true);
        lock.lock();
        if (link->blamed && !account.exiting.load()) CountUnansweredLocked(account, link->server, -1);
    }).detach();
    Account& account = TheAccount();
    std::unique_lock<std::mutex> lock(account.mutex);
    // A call that waits for the turn while another server has an active client, or behind a
    // call whose own server does not answer, waits on that server for as long as it stays so:
    // it is given up at once, and that server is the one named. Whether the holder of the turn
    // was given up says nothing: a close left for later holds it given up on a healthy server.
    const auto waitsOn = [&]() -> std::string {
        if (!link->waitingForTurn) return {};
        std::string live = LiveElsewhereLocked(account, link->server);
        if (!live.empty()) return live;
        if (account.inTurn && account.inTurn != link.get() && HasUnansweredCallLocked(account, account.inTurn->server))
            return account.inTurn->server;
        return {};
    };
    const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadlineNs)};
    account.changed.wait_until(lock, until, [&] { return wait->done || !waitsOn().empty(); });
    if (wait->done) {
        result = wait->result;
        return true;
    }
    link->givenUp = true;
    std::string blocker = waitsOn();
    // Its whole wait behind a call of another server that has not answered yet.
    if (blocker.empty() && link->waitingForTurn && account.inTurn && account.inTurn != link.get())
        blocker = account.inTurn->server;
    // Only a call that was in the library on its own server, and found no answer there,
    // counts against that server.
    const bool blamed = knownUnanswered || (blocker.empty() && link->inLibrary);
    if (blamed) {
        link->blamed = true;
        CountUnansweredLocked(account, link->server, +1);
    } else {
        blockedBy_ = blocker;
    }
    WatchExitLocked(account);
    account.changed.notify_all();
    lock.unlock();
    GiveUp(blamed);
    return false;
}

bool JackClient::Answered(Call call, int& result)
{
    return AnsweredInTime(std::move(call), result, NowNs() + kAnswerWaitMs * 1000000LL);
}

void JackClient::GiveUp(bool blamed)
{
    stalled_ = blamed;
    if (link_) {
        // A callback that already reached the owner finishes before the owner's state goes.
        link_->owner.store(nullptr);
        for (int i = 0; i < 1000 && link_->inCallback.load() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Forget();
}

void JackClient::Forget()
{
    link_.reset();
    client_ = nullptr;
    active_ = false;
    outputs_.clear();
    inputs_.clear();
}

namespace {

// The lock file that keeps the user's opens of clients named `clientName` apart.
std::string OpenLockPath(const std::string& clientName)
{
    std::string name = clientName;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return "/dev/shm/kelvo-jack-open-" + std::to_string(getuid()) + "-" + name + ".lock";
}

} // namespace

bool JackClient::OpenLink(const std::string& clientName, int* status, int turnHoldMs)
{
    IgnoreBrokenPipes();
    const long long deadline = NowNs() + kAnswerWaitMs * 1000000LL;
    {
        Account& account = TheAccount();
        std::lock_guard<std::mutex> lock(account.mutex);
        if (HasUnansweredCallLocked(account, link_->server)) {
            *status = kNoAnswer;
            stalled_ = true;
            return false;
        }
        // Not even tried: its close could not be made while that client is active.
        blockedBy_ = LiveElsewhereLocked(account, link_->server);
        // Nor behind a call that holds the turn on a server that does not answer: refused
        // before the wait for the other processes' opens below, which could take a second.
        if (blockedBy_.empty() && account.inTurn && HasUnansweredCallLocked(account, account.inTurn->server))
            blockedBy_ = account.inTurn->server;
        if (!blockedBy_.empty()) {
            *status = kNoAnswer;
            return false;
        }
        if (LibraryHoldsAServerLostLocked(account)) {
            *status = kServerLost;
            return false;
        }
    }
    // One lock file per client name for the user's processes; a process that dies lets go of
    // it. The library keys a client's notification socket by its name alone, whatever the
    // server: only opens of the same name collide, so opens of other names (other programs,
    // probes) go on beside each other. Every open holds it no longer than its own wait, so
    // half of that is enough to get it; an open that did not goes on without it.
    const std::string path = OpenLockPath(clientName);
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const long long lockDeadline = NowNs() + kAnswerWaitMs * 500000LL;
    while (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
           NowNs() < lockDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // An open that may only hold the turn a while lets go of it then, whether it returned or
    // still waits on its server.
    struct TurnRelease {
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;
    };
    auto release = std::make_shared<TurnRelease>();
    std::thread releaser;
    if (lock >= 0 && turnHoldMs > 0)
        releaser = std::thread([release, lock, turnHoldMs] {
            std::unique_lock<std::mutex> held(release->mutex);
            if (!release->changed.wait_for(held, std::chrono::milliseconds(turnHoldMs), [&] { return release->opened; }))
                flock(lock, LOCK_UN);
        });
    // The lock keeps our own opens apart, but not a close or another program's open: the
    // library still fails an open now and then with a communication error while a server
    // answers. That failure passes; a server that is gone fails otherwise, and one that
    // keeps failing is reported after the third try. It is tried again only while no other
    // client is open: the failed try may have cleared the library's mark that its server runs.
    int opened = 0;
    const bool answered = AnsweredInTime(
        [clientName](Link& link) {
            jack_status_t st{};
            for (int attempt = 1; attempt <= 3; ++attempt) {
                jack_status_t tried{};
                const bool made = InTurn(link, false, TurnCall::Open, [&] {
                    link.client = jack_client_open(clientName.c_str(),
                                                   static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                                   &tried, link.server.c_str());
                    NoteOpened(link.server, link.client != nullptr, tried);
                });
                if (!made) break;  // the last try's failure stands
                st = tried;
                if (link.client || !(st & JackServerError))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return static_cast<int>(st);
        },
        opened, deadline);
    if (releaser.joinable()) {
        {
            std::lock_guard<std::mutex> held(release->mutex);
            release->opened = true;
        }
        release->changed.notify_all();
        releaser.join();
    }
    if (lock >= 0)
        close(lock);  // and with it the lock
    if (answered && !link_->refusedFor.empty()) {
        blockedBy_ = link_->refusedFor;  // a client of that server became active meanwhile
        opened = kNoAnswer;
    } else if (answered && link_->refusedAsLost && !link_->client && opened == 0) {
        opened = kServerLost;  // not tried: the library came to hold a server as gone meanwhile
    }
    *status = answered ? opened : kNoAnswer;
    client_ = answered ? link_->client : nullptr;
    return client_ != nullptr;
}

void* JackClient::OpenInTurn(const std::string& server, const std::string& clientName, int* status, int turnHoldMs)
{
    SilenceJackErrors();
    JackClient opening;
    opening.link_ = std::make_shared<Link>();
    opening.link_->server = server;
    if (!opening.OpenLink(clientName, status, turnHoldMs))
        return nullptr;
    void* client = opening.client_;
    opening.Forget();  // the caller's now, who closes it before any other open
    if (client) NoteClosed(server);
    return client;
}

bool JackClient::Open(const std::string& server, const std::string& clientName, Handler* handler,
                      std::string& error)
{
    SilenceJackErrors();
    Close();
    stalled_ = false;
    link_ = std::make_shared<Link>();
    link_->server = server;
    int status = 0;
    if (!OpenLink(clientName, &status)) {
        Forget();
        if (blockedBy_.empty())
            error = StatusText(status);
        else if (HasUnansweredCall(blockedBy_))
            error = "the server " + blockedBy_ + " does not answer";
        else
            error = "a client of the server " + blockedBy_ + " is active";
        return false;
    }
    handler_ = handler;
    server_ = server;
    link_->owner.store(this);
    void* const arg = link_.get();
    jack_set_process_callback(
        C(client_),
        [](jack_nframes_t frames, void* arg) -> int {
            ToOwner(arg, [frames](JackClient& c) { c.handler_->Process(static_cast<int>(frames)); });
            return 0;
        },
        arg);
    jack_set_xrun_callback(
        C(client_),
        [](void* arg) -> int {
            ToOwner(arg, [](JackClient& c) { c.handler_->Xrun(); });
            return 0;
        },
        arg);
    jack_set_sample_rate_callback(
        C(client_),
        [](jack_nframes_t rate, void* arg) -> int {
            ToOwner(arg, [rate](JackClient& c) { c.handler_->SampleRateChanged(static_cast<int>(rate)); });
            return 0;
        },
        arg);
    jack_on_info_shutdown(
        C(client_),
        [](jack_status_t, const char* reason, void* arg) {
            NoteServerLost(static_cast<Link*>(arg)->server);
            ToOwner(arg, [reason](JackClient& c) { c.handler_->ServerShutdown(reason); });
        },
        arg);
    // The classic library calls only the notice with a reason when both are set; PipeWire's
    // calls only this one.
    jack_on_shutdown(
        C(client_),
        [](void* arg) {
            NoteServerLost(static_cast<Link*>(arg)->server);
            ToOwner(arg, [](JackClient& c) { c.handler_->ServerShutdown("it gave no reason"); });
        },
        arg);
    return true;
}

int JackClient::SampleRate() const { return client_ ? static_cast<int>(jack_get_sample_rate(C(client_))) : 0; }

int JackClient::BufferSize() const { return client_ ? static_cast<int>(jack_get_buffer_size(C(client_))) : 0; }

std::vector<std::string> JackClient::PhysicalPorts(bool playback) const
{
    std::vector<std::string> ports;
    if (!client_) return ports;
    // The ports we play to are the server's physical inputs, and the other way round.
    const char** names = jack_get_ports(C(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsPhysical | (playback ? JackPortIsInput : JackPortIsOutput));
    if (names) {
        for (const char** n = names; *n; ++n)
            ports.emplace_back(*n);
        jack_free(names);
    }
    return ports;
}

int JackClient::PortLatency(const std::string& port, bool playback) const
{
    if (!client_) return 0;
    jack_port_t* p = jack_port_by_name(C(client_), port.c_str());
    if (!p) return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(p, playback ? JackPlaybackLatency : JackCaptureLatency, &range);
    return static_cast<int>(range.max);
}

bool JackClient::RegisterPorts(int outputs, int inputs, std::string& error)
{
    if (!client_) return false;
    struct Made {
        std::vector<void*> outputs, inputs;
        std::string failed;
    };
    auto made = std::make_shared<Made>();
    const int haveOutputs = OutputCount(), haveInputs = InputCount();
    int result = 0;
    const bool answered = Answered(
        [made, haveOutputs, outputs, haveInputs, inputs](Link& link) {
            auto add = [&](std::vector<void*>& list, int from, int count, bool output) {
                for (int k = from; k < count; ++k) {
                    std::string name = (output ? "out_" : "in_") + std::to_string(k + 1);
                    jack_port_t* p = jack_port_register(link.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                        output ? JackPortIsOutput : JackPortIsInput, 0);
                    if (!p) {
                        made->failed = name;
                        return false;
                    }
                    list.push_back(p);
                }
                return true;
            };
            return add(made->outputs, haveOutputs, outputs, true) && add(made->inputs, haveInputs, inputs, false) ? 0 : 1;
        },
        result);
    if (!answered) {
        error = kNoAnswerText;
        return false;
    }
    outputs_.insert(outputs_.end(), made->outputs.begin(), made->outputs.end());
    inputs_.insert(inputs_.end(), made->inputs.begin(), made->inputs.end());
    if (result != 0) {
        error = "cannot register port " + made->failed;
        return false;
    }
    return true;
}

bool JackClient::ConnectPhysical(int firstOutput, int firstInput, std::string& error)
{
    if (!client_) {
        error = stalled_ ? kNoAnswerText : "no client";
        return false;
    }
    // Source and destination of every connection, and the text of each failure.
    struct Wiring {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::vector<std::string> failures;
        size_t failedAt = 0;
    };
    auto wiring = std::make_shared<Wiring>();
    // Only the directions the client has ports for are listed.
    const std::vector<std::string> playback = outputs_.empty() ? std::vector<std::string>{} : PhysicalPorts(true);
    const std::vector<std::string> capture = inputs_.empty() ? std::vector<std::string>{} : PhysicalPorts(false);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        size_t k = firstOutput + i;
        if (k >= playback.size()) break;
        wiring->pairs.emplace_back(jack_port_name(static_cast<jack_port_t*>(outputs_[i])), playback[k]);
        wiring->failures.push_back("cannot connect to " + playback[k]);
    }
    for (size_t i = 0; i < inputs_.size(); ++i) {
        size_t k = firstInput + i;
        if (k >= capture.size()) break;
        wiring->pairs.emplace_back(capture[k], jack_port_name(static_cast<jack_port_t*>(inputs_[i])));
        wiring->failures.push_back("cannot connect from " + capture[k]);
    }
    int result = 0;
    const bool answered = Answered(
        [wiring](Link& link) {
            for (size_t i = 0; i < wiring->pairs.size(); ++i) {
                int r = jack_connect(link.client, wiring->pairs[i].first.c_str(), wiring->pairs[i].second.c_str());
                if (r != 0 && r != EEXIST) {
                    wiring->failedAt = i;
                    return 1;
                }
            }
            return 0;
        },
        result);
    if (!answered) {
        error = kNoAnswerText;
        return false;
    }
    if (result != 0) {
        error = wiring->failures[wiring->failedAt];
        return false;
    }
    if (connectedHook) connectedHook(*this);
    return true;
}

std::vector<std::string> JackClient::PortsOf(const std::string& prefix, bool outputs) const
{
    std::vector<std::string> ports;
    if (!client_) return ports;
    const char** names = jack_get_ports(C(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        outputs ? JackPortIsOutput : JackPortIsInput);
    if (names) {
        for (const char** n = names; *n; ++n)
            if (std::strncmp(*n, prefix.c_str(), prefix.size()) == 0) ports.emplace_back(*n);
        jack_free(names);
    }
    return ports;
}

std::vector<std::string> JackClient::ConnectionsOf(const std::string& port) const
{
    std::vector<std::string> out;
    jack_port_t* p = client_ ? jack_port_by_name(C(client_), port.c_str()) : nullptr;
    if (!p) return out;
    if (const char** names = jack_port_get_all_connections(C(client_), p)) {
        for (const char** n = names; *n; ++n) out.emplace_back(*n);
        jack_free(names);
    }
    return out;
}

bool JackClient::IsPhysical(const std::string& port) const
{
    jack_port_t* p = client_ ? jack_port_by_name(C(client_), port.c_str()) : nullptr;
    return p && (jack_port_flags(p) & JackPortIsPhysical);
}

bool JackClient::ConnectPorts(const std::string& source, const std::string& destination)
{
    int r = client_ ? jack_connect(C(client_), source.c_str(), destination.c_str()) : -1;
    return r == 0 || r == EEXIST;
}

bool JackClient::DisconnectPorts(const std::string& source, const std::string& destination)
{
    return client_ && jack_disconnect(C(client_), source.c_str(), destination.c_str()) == 0;
}

std::string JackClient::OwnPortName(bool output, int index) const
{
    const std::vector<void*>& list = output ? outputs_ : inputs_;
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return jack_port_name(static_cast<jack_port_t*>(list[index]));
}

void JackClient::WatchGraph()
{
    if (!client_) return;
    jack_set_port_registration_callback(
        C(client_),
        [](jack_port_id_t, int, void* arg) { ToOwner(arg, [](JackClient& c) { c.handler_->GraphChanged(); }); },
        link_.get());
    jack_set_port_connect_callback(
        C(client_),
        [](jack_port_id_t, jack_port_id_t, int, void* arg) {
            ToOwner(arg, [](JackClient& c) { c.handler_->GraphChanged(); });
        },
        link_.get());
}

bool JackClient::Activate(std::string& error)
{
    if (!client_) {
        error = stalled_ ? kNoAnswerText : "no client";
        return false;
    }
    if (active_) return true;
    // Counted before the call: one given up may still make the client active when it returns.
    SetLive(*link_, true);
    int result = 0;
    if (!Answered([](Link& link) { return jack_activate(link.client); }, result)) {
        error = kNoAnswerText;
        return false;
    }
    if (result != 0) {
        SetLive(*link_, false);
        error = "cannot activate the client";
        return false;
    }
    active_ = true;
    return true;
}

bool JackClient::Deactivate(int waitMs)
{
    int result = 0;
    // Given up, the client counts as active until it is closed.
    if (client_ && active_ && !AnsweredInTime(
                                  [](Link& link) {
                                      const int r = jack_deactivate(link.client);
                                      if (r == 0) SetLive(link, false);
                                      return r;
                                  },
                                  result, NowNs() + waitMs * 1000000LL))
        return false;
    active_ = false;
    return true;
}

bool JackClient::Close()
{
    if (!client_) {
        link_.reset();
        return true;
    }
    const bool wasActive = active_;
    int result = 0;
    const bool answered = Answered(
        [wasActive](Link& link) {
            // Deactivated first: a close left until another server's client is no longer
            // active must not keep this one active meanwhile.
            if (wasActive && jack_deactivate(link.client) == 0) SetLive(link, false);
            CloseInTurn(link, false);
            return 0;
        },
        result);
    if (answered) Forget();
    // Not its server's fault: the turn was held or another server's client is active, and
    // the close is made once that is over.
    return answered || !stalled_;
}

void JackClient::Abandon()
{
    if (!client_) return;
    int result = 0;
    // A deadline already past: the close goes on by itself, unless it was done at once.
    if (AnsweredInTime(
            [](Link& link) {
                CloseInTurn(link, false);
                return 0;
            },
            result, NowNs(), true))
        Forget();
}

float* JackClient::OutputBuffer(int port, int frames)
{
    return static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(outputs_[port]),
                                                    static_cast<jack_nframes_t>(frames)));
}

const float* JackClient::InputBuffer(int port, int frames)
{
    return static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(inputs_[port]),
                                                          static_cast<jack_nframes_t>(frames)));
}

void ReportStreamCycles(const std::string& server, bool standStill)
{
    Account& account = TheAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    CountUnansweredLocked(account, server, standStill ? +1 : -1);
    account.changed.notify_all();
}

// platform/JackServerAccount.cpp — the account of the JACK servers this process calls, and the
// verdicts and probes behind JackClient::StateOf.
//
// The client library holds one lock for the whole process across every open and close of a
// client, of any server: an open or close waiting on a stopped server keeps every other from
// starting. So the account also knows whose open or close holds that turn, to tell a server
// that does not answer from one that only waits behind it. The library also ends the process
// (in the active client's thread) when it closes a client of one server beside an active
// client of another: while a server has a live client, no client of another is opened
// (refused) or closed (left until it has none). And it keeps one mark for the whole process
// that its server runs. A client whose connection to its server breaks clears it: one whose
// server went, or the half-made client of an open that reached a server and then failed. The
// next open, of any server, then closes and frees every client the process still has, behind
// their owners' backs. So while the mark may be clear and a client is open, no open is made;
// with no client open, the next open starts the library afresh, and sets the mark again.
//
// Only a call that found no answer for its whole wait counts against its server. A call given
// up sooner (a stream's stop waits for a late cycle only so long) is late: an open on its
// server waits for it, and it counts against the server only once its own wait is over.
#include "platform/JackServerAccount.h"

#include "platform/ProgramStart.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

long long SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

JackServerAccount& TheJackServerAccount()
{
    static JackServerAccount* const account = new JackServerAccount;
    return *account;
}

// The exit handler registered here runs before the destructors of the client library's static
// objects, which were made before it.
void WatchExitLocked(JackServerAccount& account)
{
    if (account.watchingExit) return;
    account.watchingExit = true;
    std::atexit([] {
        JackServerAccount& account = TheJackServerAccount();
        account.exiting.store(true);
        account.changed.notify_all();
    });
}

bool HasUnansweredCallLocked(const JackServerAccount& account, const std::string& server)
{
    auto found = account.unanswered.find(server);
    return found != account.unanswered.end() && found->second > 0;
}

bool HasUnansweredCall(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return HasUnansweredCallLocked(account, server);
}

void CountUnansweredLocked(JackServerAccount& account, const std::string& server, int change)
{
    if ((account.unanswered[server] += change) <= 0) account.unanswered.erase(server);
}

namespace {

void ForgetLateCallLocked(JackServerAccount& account, JackClient::Link& link)
{
    link.late = false;
    account.lateCalls.erase(std::remove(account.lateCalls.begin(), account.lateCalls.end(), &link),
                            account.lateCalls.end());
    account.changed.notify_all();
}

// A late call whose wait is over, or whose server's stream stood still for as long: it counts
// against its server, unless it still waits for the turn behind another server's call.
void BlameLateCallLocked(JackServerAccount& account, JackClient::Link& link)
{
    ForgetLateCallLocked(account, link);
    if (link.waitingForTurn) return;
    link.blamed = true;
    CountUnansweredLocked(account, link.server, +1);
}

void ReportLateCallsUnansweredLocked(JackServerAccount& account, const std::string& server)
{
    const std::vector<JackClient::Link*> late = account.lateCalls;
    for (JackClient::Link* link : late)
        if (link->server == server) BlameLateCallLocked(account, *link);
}

} // namespace

void NoteLateCallLocked(JackServerAccount& account, const std::shared_ptr<JackClient::Link>& link, long long untilNs)
{
    link->late = true;
    account.lateCalls.push_back(link.get());
    account.changed.notify_all();
    std::thread([link, untilNs] {
        JackServerAccount& account = TheJackServerAccount();
        std::unique_lock<std::mutex> lock(account.mutex);
        const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(untilNs)};
        account.changed.wait_until(lock, until, [&] { return !link->late || account.exiting.load(); });
        if (link->late && !account.exiting.load()) BlameLateCallLocked(account, *link);
    }).detach();
}

void SettleLateCallLocked(JackServerAccount& account, JackClient::Link& link)
{
    if (link.late) ForgetLateCallLocked(account, link);
}

bool HasLateCallLocked(const JackServerAccount& account, const std::string& server)
{
    return std::any_of(account.lateCalls.begin(), account.lateCalls.end(),
                       [&](const JackClient::Link* link) { return link->server == server; });
}

bool HasGivenUpCall(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return HasUnansweredCallLocked(account, server) || HasLateCallLocked(account, server);
}

namespace {

void SetLiveLocked(JackServerAccount& account, JackClient::Link& link, bool live)
{
    if (link.live == live) return;
    link.live = live;
    if ((account.live[link.server] += live ? 1 : -1) <= 0) account.live.erase(link.server);
    account.changed.notify_all();
}

// A server other than `server` with a client that is or may be active; empty when none.
std::string LiveElsewhereLocked(const JackServerAccount& account, const std::string& server)
{
    for (const auto& [name, count] : account.live)
        if (name != server && count > 0) return name;
    return {};
}

bool LibraryHoldsAServerLostLocked(const JackServerAccount& account)
{
    return account.serverLost && account.openClients > 0;
}

// Under the account's lock: the library's word on `server`, now.
void NoteStateLocked(JackServerAccount& account, const std::string& server, JackClient::ServerState state)
{
    account.verdicts[server] = {state, SteadyNowNs()};
}

void NoteVerdictLocked(JackServerAccount& account, const std::string& server, bool runs)
{
    if (runs) account.seenRunning.insert(server);
    const JackClient::ServerState state = runs                               ? JackClient::ServerState::Running
                                          : account.seenRunning.count(server) ? JackClient::ServerState::Gone
                                                                              : JackClient::ServerState::Absent;
    NoteStateLocked(account, server, state);
}

} // namespace

void SetLive(JackClient::Link& link, bool live)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    SetLiveLocked(account, link, live);
}

// An open in turn on `server` returned: a client more, or one that may have cleared the
// library's mark. Either way the library has said whether the server runs: an open that
// reached no server says it does not, one that the server failed says nothing of it. An open
// made while no other client of ours is open started the library afresh, mark and all.
void NoteOpened(const std::string& server, bool opened, int status)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (opened) {
        if (account.openClients == 0) account.serverLost = false;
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
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (--account.openOn[server] <= 0) account.openOn.erase(server);
    if (--account.openClients <= 0) {
        account.openClients = 0;
        account.serverLost = false;
        account.changed.notify_all();
    }
}

void NoteServerLost(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    account.serverLost = true;
    NoteVerdictLocked(account, server, false);
}

CallHold WhoHoldsLocked(const JackServerAccount& account, const JackClient::Link& link, bool ownServerToo)
{
    using Kind = CallHold::Kind;
    if (ownServerToo && HasUnansweredCallLocked(account, link.server)) return {Kind::OwnServerUnanswered, {}};
    if (ownServerToo && HasLateCallLocked(account, link.server)) return {Kind::OwnServerLate, {}};
    // Its close could not be made while that client is active.
    std::string live = LiveElsewhereLocked(account, link.server);
    if (!live.empty()) return {Kind::ActiveElsewhere, live};
    // The turn stays with that call for as long as its server stays silent.
    if (account.inTurn && account.inTurn != &link && HasUnansweredCallLocked(account, account.inTurn->server))
        return {Kind::UnansweredInTurn, account.inTurn->server};
    if (LibraryHoldsAServerLostLocked(account)) return {Kind::LibraryLost, {}};
    return {};
}

bool InTurn(JackClient::Link& link, bool evenGivenUp, TurnCall kind, const std::function<void()>& call)
{
    JackServerAccount& account = TheJackServerAccount();
    std::unique_lock<std::mutex> lock(account.mutex);
    link.waitingForTurn = true;
    link.inLibrary = false;
    account.changed.notify_all();
    const auto refused = [&] { return account.exiting.load() || (link.givenUp && !evenGivenUp); };
    const auto free = [&] {
        return !account.inTurn && (kind == TurnCall::Open ||
                                   WhoHoldsLocked(account, link, false).kind != CallHold::Kind::ActiveElsewhere);
    };
    account.changed.wait(lock, [&] { return free() || refused(); });
    link.waitingForTurn = false;
    if (refused()) return false;
    if (kind == TurnCall::Open) {
        const CallHold hold = WhoHoldsLocked(account, link, false);
        link.refusedFor = hold.kind == CallHold::Kind::ActiveElsewhere ? hold.server : std::string();
        link.refusedAsLost = hold.kind == CallHold::Kind::LibraryLost;
        if (hold.kind != CallHold::Kind::Nothing) return false;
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

void CloseInTurn(JackClient::Link& link, bool evenGivenUp)
{
    InTurn(link, evenGivenUp, TurnCall::Close, [&] {
        jack_client_close(link.client);
        link.client = nullptr;
        NoteClosed(link.server);
        SetLive(link, false);
    });
}

namespace {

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
    JackServerAccount& account = TheJackServerAccount();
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
            const long long deadline = SteadyNowNs() + (JackClient::kAnswerWaitMs + 1000) * 1000000LL;
            const auto note = [&](size_t i) {
                JackServerAccount& account = TheJackServerAccount();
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
                    if (!ended && SteadyNowNs() < deadline) continue;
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
    const long long shortUntil = SteadyNowNs() + kShortLookMs * 1000000LL;
    std::unique_lock<std::mutex> lock(account.mutex);
    // The server the caller asks for is waited for until the library first speaks of it; any
    // other, and one it has spoken of, briefly and only by the look that sent the probe: later
    // looks take the last word at once until the probe answers.
    const auto allHeard = [&] {
        for (const std::string& name : names) {
            if (!account.probing.count(name)) continue;
            if (name == waitedFor && !account.verdicts.count(name)) return false;
            const bool sentHere = std::find(asked.begin(), asked.end(), name) != asked.end();
            if (sentHere && SteadyNowNs() < shortUntil) return false;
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
bool KnownStateLocked(const JackServerAccount& account, const std::string& name, JackClient::ServerState& state)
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
    if (heard && SteadyNowNs() - verdict->second.atNs < JackClient::kVerdictLifetimeMs * 1000000LL) {
        state = verdict->second.state;
        return true;
    }
    return false;
}

// What the account holds of `name` once it was asked: a probe still out leaves the library's
// last word standing, however old.
JackClient::ServerState LastWordLocked(const JackServerAccount& account, const std::string& name)
{
    JackClient::ServerState state = JackClient::ServerState::Absent;
    if (KnownStateLocked(account, name, state)) return state;
    const auto verdict = account.verdicts.find(name);
    return verdict == account.verdicts.end() ? JackClient::ServerState::Absent : verdict->second.state;
}

} // namespace

std::vector<std::string> JackClient::ReachableServers()
{
    std::vector<std::string> candidates = ClassicServerNames();
    {
        JackServerAccount& account = TheJackServerAccount();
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
        JackServerAccount& account = TheJackServerAccount();
        std::lock_guard<std::mutex> lock(account.mutex);
        for (const std::string& name : candidates) {
            ServerState state;
            if (!KnownStateLocked(account, name, state)) unknown.push_back(name);
        }
    }
    if (!unknown.empty()) ProbeInProcessesOfTheirOwn(unknown, defaultServer);
    std::vector<std::string> servers;
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    for (const std::string& name : candidates)
        if (LastWordLocked(account, name) == ServerState::Running)
            servers.push_back(name);
    return servers;
}

JackClient::ServerState JackClient::StateOf(const std::string& name)
{
    JackServerAccount& account = TheJackServerAccount();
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

bool JackClient::HasCallOutstanding(const std::string& name) { return HasGivenUpCall(name); }

void ReportStreamCycles(const std::string& server, bool standStill)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    CountUnansweredLocked(account, server, standStill ? +1 : -1);
    if (standStill) ReportLateCallsUnansweredLocked(account, server);
    account.changed.notify_all();
}

void ReportLateCallsUnanswered(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    ReportLateCallsUnansweredLocked(account, server);
}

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

#include "platform/JackServerProbeTurns.h"
#include "platform/ProgramStart.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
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
    return found != account.unanswered.end() && (!found->second.calls.empty() || !found->second.streams.empty());
}

bool HasUnansweredCall(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return HasUnansweredCallLocked(account, server);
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

// Whether the call in the library's turn has held it past kStuckInTurnMs.
bool TurnHeldPastStuckLocked(const JackServerAccount& account)
{
    return account.inTurn && SteadyNowNs() - account.inTurnSinceNs >= kStuckInTurnMs * 1000000LL;
}

bool LibraryHoldsAServerLostLocked(const JackServerAccount& account)
{
    return account.serverLost && account.openClients > 0;
}

// Under the account's lock: the library's word on `server`, asked for at `askedNs`, unless a
// word asked for later stands already. A server found running or gone by a look asked after
// the latest blame is settled.
void NoteStateLocked(JackServerAccount& account, const std::string& server, JackClient::ServerState state,
                     long long askedNs)
{
    const auto verdict = account.verdicts.find(server);
    if (verdict != account.verdicts.end() && verdict->second.askedNs > askedNs) return;
    account.verdicts[server] = {state, askedNs};
    const auto unanswered = account.unanswered.find(server);
    if (state != JackClient::ServerState::NotAnswering && unanswered != account.unanswered.end() &&
        askedNs > unanswered->second.sinceNs)
        SettleServerLocked(account, server);
}

void NoteVerdictLocked(JackServerAccount& account, const std::string& server, bool runs, long long askedNs)
{
    if (runs) account.seenRunning.insert(server);
    const JackClient::ServerState state = runs                               ? JackClient::ServerState::Running
                                          : account.seenRunning.count(server) ? JackClient::ServerState::Gone
                                                                              : JackClient::ServerState::Absent;
    NoteStateLocked(account, server, state, askedNs);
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
void NoteOpened(const std::string& server, bool opened, int status, long long askedNs)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (opened) {
        if (account.openClients == 0) account.serverLost = false;
        ++account.openClients;
        ++account.openOn[server];
        NoteVerdictLocked(account, server, true, askedNs);
    } else if (status & JackServerError) {
        account.serverLost = true;
    } else if (status & JackServerFailed) {
        NoteVerdictLocked(account, server, false, askedNs);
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
    NoteVerdictLocked(account, server, false, SteadyNowNs());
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
    // Its server may answer again (a fresh look settled it) while the call itself stays in
    // the library for good.
    if (account.inTurn && account.inTurn != &link && TurnHeldPastStuckLocked(account))
        return {Kind::StuckInTurn, account.inTurn->server};
    if (LibraryHoldsAServerLostLocked(account)) return {Kind::LibraryLost, {}};
    return {};
}

std::string RefusalOnAccountOf(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    const bool inTurn = account.inTurn && account.inTurn->server == server;
    const std::string notBack = "a call on the server " + server +
                                " has not come back from the client library, which opens no client until it does";
    if (HasUnansweredCallLocked(account, server)) return "the server " + server + " does not answer";
    if (inTurn && TurnHeldPastStuckLocked(account)) return notBack;
    if (const auto live = account.live.find(server); live != account.live.end() && live->second > 0)
        return "a client of the server " + server + " is active";
    if (inTurn) return notBack;
    return "a client of the server " + server + " is active";
}

std::string WaitsOnAnotherLocked(const JackServerAccount& account, const JackClient::Link& link)
{
    if (link.place != JackClient::Link::Place::WaitingForTurn) return {};
    const CallHold hold = WhoHoldsLocked(account, link, false);
    const bool another = hold.kind == CallHold::Kind::ActiveElsewhere || hold.kind == CallHold::Kind::UnansweredInTurn ||
                         hold.kind == CallHold::Kind::StuckInTurn;
    return another ? hold.server : std::string();
}

GivenUpCall JudgeGivenUpCallLocked(const JackServerAccount& account, const JackClient::Link& link, bool wholeWait,
                                   bool noWait)
{
    std::string blocker = WaitsOnAnotherLocked(account, link);
    // Its whole wait behind a call of another server that has not answered yet. Behind a call
    // on its own server it waited on nothing it could name: that call is the one blamed.
    if (blocker.empty() && link.place == JackClient::Link::Place::WaitingForTurn && account.inTurn &&
        account.inTurn != &link &&
        account.inTurn->server != link.server)
        blocker = account.inTurn->server;
    const bool ownServerSilent = noWait || (blocker.empty() && link.InLibrary());
    if (!ownServerSilent) return {GivenUpCall::Kind::WaitedOnAnother, blocker};
    // Only a whole wait inside the library on its own server counts against that server; a
    // server that already counts as not answering is blamed at once.
    const bool wholeWaitInLibrary = wholeWait && link.InLibrary() &&
                                    SteadyNowNs() - link.placeSinceNs >= JackClient::kAnswerWaitMs * 1000000LL;
    if (wholeWaitInLibrary || HasUnansweredCallLocked(account, link.server)) return {GivenUpCall::Kind::Blamed, {}};
    return {GivenUpCall::Kind::Late, {}};
}

bool InTurn(JackClient::Link& link, bool evenGivenUp, TurnCall kind, const std::function<void()>& call)
{
    JackServerAccount& account = TheJackServerAccount();
    std::unique_lock<std::mutex> lock(account.mutex);
    using Place = JackClient::Link::Place;
    PlaceCallLocked(account, link, Place::WaitingForTurn, SteadyNowNs());
    const auto refused = [&] { return account.exiting.load() || (link.GivenUp() && !evenGivenUp); };
    const auto free = [&] {
        return !account.inTurn && (kind == TurnCall::Open ||
                                   WhoHoldsLocked(account, link, false).kind != CallHold::Kind::ActiveElsewhere);
    };
    // An open stops waiting once the call holding the turn is stuck there; a close waits on,
    // on its own thread, since the client it ends is still open until it is made.
    const auto stuckAhead = [&] { return kind == TurnCall::Open && TurnHeldPastStuckLocked(account); };
    while (!free() && !refused() && !stuckAhead()) {
        if (account.inTurn && kind == TurnCall::Open) {
            const long long stuckNs = account.inTurnSinceNs + kStuckInTurnMs * 1000000LL;
            account.changed.wait_until(lock, std::chrono::steady_clock::time_point{std::chrono::nanoseconds(stuckNs)});
        } else {
            account.changed.wait(lock);
        }
    }
    if (refused()) {
        PlaceCallLocked(account, link, Place::Idle, SteadyNowNs());
        return false;
    }
    if (kind == TurnCall::Open) {
        const CallHold hold = WhoHoldsLocked(account, link, false);
        const bool heldByAnother = hold.kind == CallHold::Kind::ActiveElsewhere ||
                                   hold.kind == CallHold::Kind::UnansweredInTurn ||
                                   hold.kind == CallHold::Kind::StuckInTurn;
        link.refusedFor = heldByAnother ? hold.server : std::string();
        link.refusedAsLost = hold.kind == CallHold::Kind::LibraryLost;
        if (hold.kind != CallHold::Kind::Nothing) {
            PlaceCallLocked(account, link, Place::Idle, SteadyNowNs());
            return false;
        }
    }
    account.inTurn = &link;
    account.inTurnSinceNs = SteadyNowNs();
    PlaceCallLocked(account, link, Place::InLibrary, account.inTurnSinceNs);
    lock.unlock();
    call();
    lock.lock();
    account.inTurn = nullptr;
    PlaceCallLocked(account, link, Place::Idle, SteadyNowNs());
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

// Whether the files a classic server of `name` makes for itself stand: its socket, and the
// semaphore of its freewheel client, which every server has and no client makes. A server
// killed outright leaves them behind.
bool ServerFilesStand(const std::string& name)
{
    const std::string uid = std::to_string(getuid());
    return access(("/dev/shm/jack_" + name + "_" + uid + "_0").c_str(), F_OK) == 0 &&
           access(("/dev/shm/jack_sem." + uid + "_" + name + "_freewheel").c_str(), F_OK) == 0;
}

namespace {

// The probe program, found from this program's own place: beside it in the build's folder of
// programs, else where helper programs are installed. A program of the build that lies
// elsewhere in the build's folder (a test) takes the build's own; an installed program never
// does, since that build may be of another version or gone. Empty when there is none.
std::string ProbeProgram()
{
    static const std::string found = [] {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) return std::string();
        const std::string program(self, static_cast<size_t>(length));
        const std::string folder = program.substr(0, program.rfind('/'));
        const std::string installed = KELVO_JACK_PROBE_FROM_PROGRAMS;
        const std::string candidates[] = {
            folder + "/kelvo-jack-probe",
            (installed.front() == '/' ? installed : folder + "/" + installed) + "/kelvo-jack-probe",
        };
        for (const std::string& candidate : candidates)
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        const std::string build = std::string(KELVO_BUILD_DIR) + "/";
        if (program.compare(0, build.size(), build) == 0) return std::string(KELVO_JACK_PROBE);
        return std::string();
    }();
    return found;
}

// How long a look waits for a probe beyond the server it asks for: past it the server keeps
// the library's last word until the probe answers. Another program's server that stands still
// would otherwise hold every look for the probe's whole wait. A server the library never spoke
// of has no word to keep: the look that sent its probe waits for its answer, that it is listed
// from the first look, however long the user's probes queue for their turns.
constexpr long long kShortLookMs = 250;
// How long a probe has for its answer from the moment it opens, by its turn or not: its open's
// wait and a second for its start and close.
constexpr long long kProbeAnswerMs = JackClient::kAnswerWaitMs + 1000;

// Asks the library of each of `names` at once, each in a probe process of its own, and notes
// its word: a server that does not answer holds a call there, not here. A probe that has not
// answered by its own wait and the time its start takes is ended, and its server counts as
// not answering. Returns once the library spoke of `waitedFor` and of every other it never
// spoke of before, and the others had kShortLookMs; the probes go on meanwhile, and their
// word comes in when they answer. A probe's answer is awaited from its turn (it says when it
// has it): one that waits in the queue of the user's probes is ended only when it never gets
// one, past kJackProbeQueueWaitMs.
void ProbeInProcessesOfTheirOwn(const std::vector<std::string>& names, const std::string& waitedFor)
{
    JackServerAccount& account = TheJackServerAccount();
    const long long askedNs = SteadyNowNs();
    std::vector<std::string> asked;
    {
        std::lock_guard<std::mutex> lock(account.mutex);
        for (const std::string& name : names)
            if (account.probing.insert(name).second) asked.push_back(name);
    }
    if (!asked.empty()) {
        const std::string program = ProbeProgram();
        // Each probe says its answer on a pipe as soon as it has one, before it closes its
        // client, and its exit code says it again.
        struct Probe {
            pid_t pid = -1;
            int answer = -1;  // the pipe's reading end
        };
        std::vector<Probe> probes;
        for (const std::string& name : asked) {
            Probe probe;
            int ends[2] = {-1, -1};
            if (!program.empty() && pipe2(ends, O_CLOEXEC) == 0) {
                probe.pid = StartProgram({program, name}, {}, ends[1]);
                close(ends[1]);
                fcntl(ends[0], F_SETFL, O_NONBLOCK);
                probe.answer = ends[0];
            }
            probes.push_back(probe);
        }
        std::thread([asked, probes, askedNs] {
            // What each probe said; a probe that failed for another reason says nothing, and
            // the last word stands.
            enum class Said { Runs, NotThere, NoAnswer, Nothing };
            const auto fromCode = [](int code) {
                if (code == static_cast<int>(JackServerProbeAnswer::Runs)) return Said::Runs;
                if (code == static_cast<int>(JackServerProbeAnswer::NotThere)) return Said::NotThere;
                if (code == static_cast<int>(JackServerProbeAnswer::NoAnswer)) return Said::NoAnswer;
                return Said::Nothing;
            };
            std::vector<Said> said(asked.size(), Said::Nothing);
            std::vector<bool> answered(asked.size(), false);
            std::vector<bool> ended(asked.size(), false);
            std::vector<long long> endBy(asked.size(), 0);
            // Until its turn, then until its answer.
            std::vector<long long> deadline(asked.size(), SteadyNowNs() + kJackProbeQueueWaitMs * 1000000LL);
            const auto note = [&](size_t i) {
                JackServerAccount& account = TheJackServerAccount();
                std::lock_guard<std::mutex> lock(account.mutex);
                const std::string& name = asked[i];
                // A probe that had no answer found no server where none ever ran here and
                // none has its files: a name no server has is absent, not silent.
                const bool mayRun = account.seenRunning.count(name) || ServerFilesStand(name);
                if (said[i] == Said::NoAnswer && mayRun)
                    NoteStateLocked(account, name, JackClient::ServerState::NotAnswering, askedNs);
                else if (said[i] != Said::Nothing)
                    NoteVerdictLocked(account, name, said[i] == Said::Runs, askedNs);
                account.probing.erase(name);
                account.probeTurnAt.erase(name);
                account.changed.notify_all();
            };
            // Reads what the probe said so far: its turn moves its deadline, its answer ends the wait.
            const auto readAnswer = [&](size_t i, long long now) {
                char byte = 0;
                while (probes[i].answer >= 0 && read(probes[i].answer, &byte, 1) == 1) {
                    if (byte == kJackProbeHadItsTurn || byte == kJackProbeWentOutOfTurn) {
                        deadline[i] = now + kProbeAnswerMs * 1000000LL;
                        JackServerAccount& account = TheJackServerAccount();
                        std::lock_guard<std::mutex> lock(account.mutex);
                        account.probeTurnAt[asked[i]] = now;
                        account.changed.notify_all();
                        continue;
                    }
                    said[i] = fromCode(byte - '0');
                    return true;
                }
                return false;
            };
            for (size_t left = asked.size(); left > 0;) {
                for (size_t i = 0; i < probes.size(); ++i) {
                    if (ended[i]) continue;
                    const long long now = SteadyNowNs();
                    int status = 0;
                    ended[i] = probes[i].pid <= 0 || waitpid(probes[i].pid, &status, WNOHANG) == probes[i].pid;
                    if (!answered[i] && readAnswer(i, now)) {
                        // A close takes what any call of the library may take; one the library
                        // leaves waiting ends with the probe, its client with it.
                        answered[i] = true;
                        endBy[i] = now + JackClient::kAnswerWaitMs * 1000000LL;
                        note(i);
                    }
                    if (!ended[i] && now >= (answered[i] ? endBy[i] : deadline[i])) {
                        kill(probes[i].pid, SIGKILL);
                        waitpid(probes[i].pid, nullptr, 0);
                        ended[i] = true;
                        if (!answered[i]) said[i] = Said::NoAnswer;
                    } else if (ended[i] && !answered[i]) {
                        said[i] = probes[i].pid > 0 && WIFEXITED(status) ? fromCode(WEXITSTATUS(status)) : Said::Nothing;
                    }
                    if (!ended[i]) continue;
                    if (probes[i].answer >= 0) close(probes[i].answer);
                    if (!answered[i]) {
                        answered[i] = true;
                        note(i);
                    }
                    --left;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }).detach();
    }
    const long long shortUntil = SteadyNowNs() + kShortLookMs * 1000000LL;
    std::unique_lock<std::mutex> lock(account.mutex);
    // The server the caller asks for is waited for until the library first speaks of it. Any
    // other whose probe this look sent is waited for briefly (kShortLookMs), and one the library
    // never spoke of for as long as its probe waits in the queue of the user's probes and then
    // briefly again from its turn: a burst of looks lists every server that answers, and another
    // program's server that stands still holds no look for the probe's whole wait. Later looks
    // take the last word at once until the probe answers.
    const auto allHeard = [&] {
        for (const std::string& name : names) {
            if (!account.probing.count(name)) continue;
            if (name == waitedFor && !account.verdicts.count(name)) return false;
            const bool sentHere = std::find(asked.begin(), asked.end(), name) != asked.end();
            if (!sentHere) continue;
            const long long now = SteadyNowNs();
            if (now < shortUntil) return false;
            if (account.verdicts.count(name)) continue;
            const auto turn = account.probeTurnAt.find(name);
            if (turn == account.probeTurnAt.end() || now < turn->second + kShortLookMs * 1000000LL) return false;
        }
        return true;
    };
    // The probes end by their own deadlines; this wait is bounded by the longest, with a margin.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kJackProbeQueueWaitMs + kProbeAnswerMs + 500);
    while (!allHeard() && std::chrono::steady_clock::now() < until)
        account.changed.wait_for(lock, std::chrono::milliseconds(10));
}

// Names a classic server leaves in its registry of sockets: only where to look. Whether a
// server of that name runs is asked of the client library, as for every other name. A
// client's notification socket has the same pattern: a name counts only where the server's
// own files stand too.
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
            const std::string name = file.substr(5, file.size() - 5 - suffix.size());
            if (ServerFilesStand(name)) names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// What the account knows of `name` without asking the library; false when it must be asked.
bool KnownStateLocked(const JackServerAccount& account, const std::string& name, JackClient::ServerState& state)
{
    const auto verdict = account.verdicts.find(name);
    const bool heard = verdict != account.verdicts.end();
    const bool fresh = heard && SteadyNowNs() - verdict->second.askedNs < JackClient::kVerdictLifetimeMs * 1000000LL;
    // Held as not answering until a look asked after the blame says otherwise (which settles
    // it): the server is asked again rather than taken as silent for good.
    if (const auto unanswered = account.unanswered.find(name);
        unanswered != account.unanswered.end() && HasUnansweredCallLocked(account, name)) {
        if (!fresh || verdict->second.askedNs <= unanswered->second.sinceNs) return false;
        state = verdict->second.state;
        return true;
    }
    // A client of ours still open there: the server runs until the library says it went.
    const auto open = account.openOn.find(name);
    if (open != account.openOn.end() && open->second > 0 &&
        (!heard || verdict->second.state == JackClient::ServerState::Running)) {
        state = JackClient::ServerState::Running;
        return true;
    }
    if (fresh) {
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
    if (HasUnansweredCallLocked(account, name)) return JackClient::ServerState::NotAnswering;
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

bool AnswersAFreshLook(const std::string& server)
{
    ProbeInProcessesOfTheirOwn({server}, {});
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return !HasUnansweredCallLocked(account, server);
}

bool JackClient::Answers(const std::string& name) { return StateOf(name) == ServerState::Running; }

bool JackClient::AwaitsAnswer(const std::string& name) { return HasUnansweredCall(name); }

bool JackClient::HasCallOutstanding(const std::string& name) { return HasGivenUpCall(name); }

void ReportStreamCycles(const std::string& server, bool standStill, const void* stream)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    if (standStill) {
        JackServerAccount::Unanswered& unanswered = account.unanswered[server];
        unanswered.streams.insert(stream);
        unanswered.sinceNs = SteadyNowNs();
        BlameLateCallsLocked(account, server);
    } else if (const auto found = account.unanswered.find(server); found != account.unanswered.end()) {
        found->second.streams.erase(stream);
        if (!HasUnansweredCallLocked(account, server)) account.unanswered.erase(found);
    }
    account.changed.notify_all();
}

void ReportLateCallsUnanswered(const std::string& server)
{
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    BlameLateCallsLocked(account, server);
}

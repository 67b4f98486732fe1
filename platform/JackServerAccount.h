// platform/JackServerAccount.h — the one account of the JACK servers this process calls: the
// client library's turn for opens and closes, the clients live on each server, the calls given
// up (late, or unanswered and counted against their server), the library's mark of a server
// gone, the library's last word on each server, and who holds up a call. For JackClient and
// its calls only.
#pragma once

#include "platform/JackClient.h"

#include <jack/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
    long long inLibrarySinceNs = 0;  // since when
    bool blamed = false;          // its given-up call counts against its server
    bool late = false;            // its call was given up before its own wait was over
    bool live = false;            // its client is active, or a given-up call may have left it so
    std::string refusedFor;       // the server whose active client refused its open
    bool refusedAsLost = false;   // its open was refused: the library holds a server as gone
};

long long SteadyNowNs();

struct JackServerAccount {
    std::mutex mutex;
    std::condition_variable changed;  // a call returned, was given up or left the turn
    // What counts against a server as not answering: calls given up past their wait that
    // have not returned yet, and streams whose cycles stand still. No later open waits on
    // such a server again until those calls return, the streams let go, or the server is
    // settled: a look asked after the latest of them found it running, or found it gone, or
    // the library said it went. A server killed where it stood and started again under its
    // name is a new server: what the old one left unanswered is not held against it.
    struct Unanswered {
        std::set<JackClient::Link*> calls;
        std::set<const void*> streams;
        long long sinceNs = 0;  // when the latest of them came to count
    };
    std::map<std::string, Unanswered> unanswered;
    // Calls given up before their own wait was over (a stream's stop gives a late cycle only
    // so long): their server is not blamed unless the call is still out when its wait is.
    std::vector<JackClient::Link*> lateCalls;
    std::set<std::string> seenRunning;  // a server that no longer runs is gone, not absent
    // The library's last word on each server: an open of ours that reached it or failed, or
    // its notice that it went. A word younger than kVerdictLifetimeMs stands; a client of ours
    // open on a server keeps its word standing until the library says the server went.
    // A word is dated by when it was asked for, not when it came: a late answer to an older
    // question never replaces a newer word.
    struct Verdict {
        JackClient::ServerState state = JackClient::ServerState::Absent;
        long long askedNs = 0;
    };
    std::map<std::string, Verdict> verdicts;
    std::map<std::string, int> openOn;  // clients of ours open per server
    std::set<std::string> probing;      // asked of a probe process that has not answered yet
    const JackClient::Link* inTurn = nullptr;  // whose open or close is in the library now
    // Clients per server that are active, or that a given-up call may have left active.
    std::map<std::string, int> live;
    int openClients = 0;      // opened in turn and not closed yet
    bool serverLost = false;  // the library's mark that its server runs may be clear
    // Once the process exits, calls that return find nothing of theirs left to do.
    std::atomic<bool> exiting{false};
    bool watchingExit = false;
};

// Never destroyed: the threads of calls given up may return while the process exits, after
// the static objects are gone.
JackServerAccount& TheJackServerAccount();

// From the first given-up call on, the account hears of the process's exit.
void WatchExitLocked(JackServerAccount& account);

bool HasUnansweredCallLocked(const JackServerAccount& account, const std::string& server);
bool HasUnansweredCall(const std::string& server);
// The given-up call of `link` counts against its server from now on, until it returns.
void BlameCallLocked(JackServerAccount& account, JackClient::Link& link);
// The given-up call of `link` returned: it no longer counts, if it still did.
void ReleaseBlameLocked(JackServerAccount& account, JackClient::Link& link);

// A call of `link` given up before a whole wait inside the library on its server: it counts
// against its server only if it has not returned once it has been there for a whole wait, or
// if a stream of that server stood still as long first.
void NoteLateCallLocked(JackServerAccount& account, const std::shared_ptr<JackClient::Link>& link);
// The late call of `link` returned: it counts no more.
void SettleLateCallLocked(JackServerAccount& account, JackClient::Link& link);
bool HasLateCallLocked(const JackServerAccount& account, const std::string& server);
// Whether a call on `server` was given up and has not returned, counted against it or not yet.
bool HasGivenUpCall(const std::string& server);

void SetLive(JackClient::Link& link, bool live);

// What the library said of an open in turn (`status` its status bits) asked at `askedNs`, or
// of a close.
void NoteOpened(const std::string& server, bool opened, int status, long long askedNs);
void NoteClosed(const std::string& server);
// On the library's notification thread, once it cleared its mark for a client's server.
void NoteServerLost(const std::string& server);

// What holds up a call of `link` on its server at this moment, in the order a call meets it.
struct CallHold {
    enum class Kind {
        Nothing,
        OwnServerUnanswered,  // a call on its own server went unanswered and is still out
        OwnServerLate,        // a call on its own server was given up early and is still out
        ActiveElsewhere,      // `server` has a client that is or may be active
        UnansweredInTurn,     // the turn is held by a call on `server`, which does not answer
        LibraryLost,          // the library holds a server as gone while a client is open
    };
    Kind kind = Kind::Nothing;
    std::string server;  // the other server, for ActiveElsewhere and UnansweredInTurn
};
// `ownServerToo`: whether calls given up on the link's own server count (an open asks before
// it starts; a call already under way only asks about others).
CallHold WhoHoldsLocked(const JackServerAccount& account, const JackClient::Link& link, bool ownServerToo);

// An open on a server held as not answering looks at it again first, for a moment (the
// short look of a list): true when the server was settled meanwhile (it runs again under its
// name, or it went, and nothing given up on it counts any more). A look not answered by then
// goes on, and settles the server when it answers: a server that stands still refuses the
// open at once, and one restarted under its name is found by the look.
bool AnswersAFreshLook(const std::string& server);

// The other server a call of `link` that waits for the library's turn waits on for as long as
// it stays so (one with an active client, or whose call in the turn does not answer); empty
// when none.
std::string WaitsOnAnotherLocked(const JackServerAccount& account, const JackClient::Link& link);

// What a call of `link` given up at its deadline comes to. `wholeWait`: it was given its whole
// wait (else less on purpose); `noWait`: none at all (given up at once).
struct GivenUpCall {
    enum class Kind {
        Blamed,           // it counts against its own server as not answering, until it returns
        Late,             // it counts once it has been inside the library on its server a whole wait
        WaitedOnAnother,  // it waited on `blocker` (another server), or on a call it cannot name
    };
    Kind kind = Kind::Late;
    std::string blocker;
};
GivenUpCall JudgeGivenUpCallLocked(const JackServerAccount& account, const JackClient::Link& link, bool wholeWait,
                                   bool noWait);

enum class TurnCall { Open, Close };
// Makes `call` (an open or a close of the link's client) in the library's turn, one at a time
// in this process. A close also waits until no other server has an active client; an open is
// not made then (the link's refusedFor names that server), nor while the library holds a
// server as gone (refusedAsLost). A call whose client was given up while it waited is not made,
// unless `evenGivenUp` (the close that ends a given-up client); none is made once the exit
// began. False when the call was not made.
bool InTurn(JackClient::Link& link, bool evenGivenUp, TurnCall kind, const std::function<void()>& call);
// Closes the link's client in the library's turn; a closed client is no longer active.
void CloseInTurn(JackClient::Link& link, bool evenGivenUp);

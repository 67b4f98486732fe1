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
//
// A link makes one call at a time, and its life is two states under the account's lock: where
// its call stands (`place`), and what its owner's wait for that call came to (`standing`).
// Both change only through the transitions in platform/JackLinkLife.cpp, which also keep the
// account's lists of late and unanswered calls.
struct JackClient::Link {
    std::string server;
    jack_client_t* client = nullptr;

    enum class Place {
        Idle,            // no call of it is out
        WaitingForTurn,  // a call of it waits for the library's turn of opens and closes
        InLibrary,       // a call of it is inside the client library, on its server
    };
    // Once given up, a link is given up for good: only the close that ends its client is still
    // made, by the thread of the call that returns.
    enum class Standing {
        Awaited,  // its owner waits for its calls
        GivenUp,  // given up, and counting against no server (it waited on another, returned,
                  // or its server was settled)
        Late,     // given up before a whole wait in the library on its server: it counts
                  // against that server once it has had one there
        Blamed,   // counts against its server as not answering, until it returns
    };
    Place place = Place::Idle;
    long long placeSinceNs = 0;  // when its call came to its place
    Standing standing = Standing::Awaited;
    bool live = false;            // its client is active, or a given-up call may have left it so
    std::string refusedFor;       // the server whose active client refused its open
    bool refusedAsLost = false;   // its open was refused: the library holds a server as gone

    bool GivenUp() const { return standing != Standing::Awaited; }
    bool InLibrary() const { return place == Place::InLibrary; }
};

struct JackClient::CallbackAnchor {
    const std::string server;
    std::atomic<jack_client_t*> client{nullptr};
    std::atomic<JackClient*> owner{nullptr};
    std::atomic<int> inCallback{0};
    explicit CallbackAnchor(std::string serverName) : server(std::move(serverName)) {}
};

// A new anchor for a client of `server`, kept for the rest of the process.
JackClient::CallbackAnchor& NewCallbackAnchor(const std::string& server);

long long SteadyNowNs();

// Whether the files a classic server of `name` makes for itself stand: its socket, and the
// semaphore of its freewheel client, which every server has and no client makes. A server
// killed outright leaves them behind.
bool ServerFilesStand(const std::string& name);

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
    // Calls given up before a whole wait inside the library on their server (a stream's stop
    // gives a late cycle only so long; an open waited for a lock or the turn first): their
    // server is blamed only if the call is still out once it has had that wait there.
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
    // When a probe that has not answered yet had its turn among the user's probes (steady ns):
    // a look waits for a probe's queue, and then only briefly for a server that stands still.
    std::map<std::string, long long> probeTurnAt;
    const JackClient::Link* inTurn = nullptr;  // whose open or close is in the library now
    long long inTurnSinceNs = 0;               // since when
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
bool HasLateCallLocked(const JackServerAccount& account, const std::string& server);
// Whether a call on `server` was given up and has not returned, counted against it or not yet.
bool HasGivenUpCall(const std::string& server);

// The transitions of a link's life (platform/JackLinkLife.cpp), under the account's lock.
// Its call came to `place`, at `sinceNs` (a call given its whole wait entered the library,
// for its owner, when that wait began).
void PlaceCallLocked(JackServerAccount& account, JackClient::Link& link, JackClient::Link::Place place,
                     long long sinceNs);
// Its owner gave its call up, and the call came to `standing` (not Awaited). A late call is
// watched: it is blamed once it has been a whole wait inside the library on its server.
void GiveUpCallLocked(JackServerAccount& account, const std::shared_ptr<JackClient::Link>& link,
                      JackClient::Link::Standing standing);
// Its given-up call returned: it counts no more.
void CallReturnedLocked(JackServerAccount& account, JackClient::Link& link);
// A stream of `server` stood still for a whole wait: its late calls that are inside the library
// count against it now.
void BlameLateCallsLocked(JackServerAccount& account, const std::string& server);
// A look asked after the latest blame on `server` found it running, or found it gone: nothing
// given up on it counts any more.
void SettleServerLocked(JackServerAccount& account, const std::string& server);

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
        StuckInTurn,          // the turn is held by a call on `server` that answers no more, long
                              // past any wait, while the server itself is not held as silent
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

// How long a call may hold the library's turn before it is taken as stuck there: longer than
// any call's own wait, so that a call on a server that does not answer is blamed on that server
// first. The library takes no other open or close while it holds the turn (one lock for the
// whole process), so opens are refused at once from then on, saying why, until it returns.
constexpr int kStuckInTurnMs = JackClient::kAnswerWaitMs + 1000;

// The words an open refused on account of `server` gives: that server does not answer, a call
// on it has not come back from the library, or a client of it is active.
std::string RefusalOnAccountOf(const std::string& server);

enum class TurnCall { Open, Close };
// Makes `call` (an open or a close of the link's client) in the library's turn, one at a time
// in this process. A close also waits until no other server has an active client; an open is
// not made then (the link's refusedFor names that server), nor while the library holds a
// server as gone (refusedAsLost), nor once the call holding the turn is stuck there (refusedFor
// names its server): an open never waits for good. A call whose client was given up while it waited is not made,
// unless `evenGivenUp` (the close that ends a given-up client); none is made once the exit
// began. False when the call was not made.
bool InTurn(JackClient::Link& link, bool evenGivenUp, TurnCall kind, const std::function<void()>& call);
// Closes the link's client in the library's turn; a closed client is no longer active.
void CloseInTurn(JackClient::Link& link, bool evenGivenUp);

// tests/platform/ServerAccountTest.cpp — the account of the JACK servers, without a server:
// the client library's mark that a server went, which blocks every open beside a client still
// open, lasts only until the library starts afresh.
#include "platform/JackServerAccount.h"

#include <jack/types.h>

#include <gtest/gtest.h>

#include <mutex>

namespace {

CallHold::Kind HoldOnAnOpenOf(const std::string& server)
{
    JackClient::Link opening;
    opening.server = server;
    JackServerAccount& account = TheJackServerAccount();
    std::lock_guard<std::mutex> lock(account.mutex);
    return WhoHoldsLocked(account, opening, true).kind;
}

}  // namespace

// An open that reached a server and failed leaves the library holding a server as gone. Beside
// a client still open, every open is refused until that client is closed; an open made while
// no client of ours is open starts the library afresh, and a client opened beside it later is
// not refused.
TEST(ServerAccount, TheMarkOfAServerGoneLastsUntilTheLibraryStartsAfresh) {
    struct Case {
        const char* what;
        bool clientOpenBeforeTheFailure;
        CallHold::Kind secondOpen;
    };
    const Case cases[] = {
        {"a client open throughout", true, CallHold::Kind::LibraryLost},
        {"the next open started the library afresh", false, CallHold::Kind::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clientOpenBeforeTheFailure) NoteOpened("lasting", true, 0, SteadyNowNs());
        NoteOpened("failing", false, JackFailure | JackServerError, SteadyNowNs());
        if (!c.clientOpenBeforeTheFailure) NoteOpened("lasting", true, 0, SteadyNowNs());
        EXPECT_EQ(HoldOnAnOpenOf("lasting"), c.secondOpen);
        NoteClosed("lasting");
        EXPECT_EQ(HoldOnAnOpenOf("lasting"), CallHold::Kind::Nothing) << "once every client is closed";
    }
}

// tests/platform/ServerAccountTest.cpp — the account of the JACK servers, without a server:
// the client library's mark that a server went, which blocks every open beside a client still
// open, lasts only until the library starts afresh; and a close that never returns from the
// library, which strands no open.
#include "platform/JackServerAccount.h"

#include <jack/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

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

// A close the client library never returns from holds the library's one lock for opens and
// closes, and with it the account's turn. Nothing can be opened beside it, but nothing waits
// for good either: an open already waiting for the turn stops once the close is stuck past any
// wait, and a later one, on its server or another, is refused at once, in words that name the
// server and say why. Once the close returns, opens are no longer refused on its account.
TEST(ServerAccount, ACloseThatNeverReturnsStrandsNoOpen) {
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::promise<void> letTheCloseReturn;
    std::shared_future<void> closeMayReturn = letTheCloseReturn.get_future().share();
    JackClient::Link stuck;
    stuck.server = "held_in_its_close";
    std::promise<void> closeInLibrary;
    std::thread close([&] {
        InTurn(stuck, true, TurnCall::Close, [&] {
            closeInLibrary.set_value();
            closeMayReturn.wait();
        });
    });
    closeInLibrary.get_future().wait();
    const auto closeBegan = Clock::now();

    // An open that waits for the turn from the close's start.
    JackClient::Link waiting;
    waiting.server = "another_server";
    auto waited = std::async(std::launch::async, [&] { return InTurn(waiting, false, TurnCall::Open, [] {}); });
    const bool stoppedWaiting = waited.wait_for(std::chrono::milliseconds(kStuckInTurnMs + 2000)) == std::future_status::ready;
    EXPECT_TRUE(stoppedWaiting) << "the open waits on the stuck close for good";
    if (stoppedWaiting) {
        EXPECT_FALSE(waited.get()) << "made beside the close that holds the library";
        EXPECT_EQ(waiting.refusedFor, stuck.server);
        EXPECT_GE(secondsSince(closeBegan), kStuckInTurnMs / 1000.0 - 0.05) << "given up before the close was stuck";
    }

    // Later opens, on the close's server and on another.
    struct Idle : JackClient::Handler {
        void Process(int) override {}
    } idle;
    for (const std::string& server : {stuck.server, std::string("another_server")}) {
        SCOPED_TRACE(server);
        JackClient client;
        std::string error;
        const auto start = Clock::now();
        EXPECT_FALSE(client.Open(server, "later", &idle, error));
        EXPECT_LT(secondsSince(start), 0.5) << "waited before its refusal";
        EXPECT_NE(error.find("a call on the server " + stuck.server + " has not come back from the client library"),
                  std::string::npos)
            << error;
        EXPECT_FALSE(client.Stalled()) << "blamed on its own server";
    }

    letTheCloseReturn.set_value();
    close.join();
    if (!stoppedWaiting) waited.get();
    {
        JackServerAccount& account = TheJackServerAccount();
        std::lock_guard<std::mutex> lock(account.mutex);
        EXPECT_EQ(WhoHoldsLocked(account, waiting, true).kind, CallHold::Kind::Nothing) << "once the close returned";
    }
}

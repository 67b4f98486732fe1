// platform/JackDeadlineCalls.cpp — JackClient's calls made with a deadline: each runs on a
// thread of its own, and one that has no answer in time is given up, its client with it; the
// account learns whether the call counts against its server, waits behind another server, or
// was only late.
#include "platform/JackClient.h"
#include "platform/JackServerAccount.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How much later than its wait began a call may go into the library and still be given a
// whole wait there.
constexpr long long kEnteredLateSlackMs = 250;

} // namespace

bool JackClient::AnsweredInTime(Call call, int& result, long long deadlineNs, Patience patience)
{
    struct Wait {  // under the account's lock
        bool done = false;
        int result = 0;
    };
    auto wait = std::make_shared<Wait>();
    std::shared_ptr<Link> link = link_;
    blockedBy_.clear();
    // A call given its whole wait started, for its caller, when that wait did; an open's call
    // enters the library later, when it takes the library's turn (InTurn).
    const long long startNs = patience == Patience::Whole
                                  ? std::min(SteadyNowNs(), deadlineNs - kAnswerWaitMs * 1000000LL)
                                  : SteadyNowNs();
    std::thread([wait, link, startNs, call = std::move(call)] {
        {
            JackServerAccount& account = TheJackServerAccount();
            std::lock_guard<std::mutex> lock(account.mutex);
            // Until a call of the turn waits for it.
            PlaceCallLocked(account, *link, Link::Place::InLibrary, startNs);
        }
        const int r = call(*link);
        JackServerAccount& account = TheJackServerAccount();
        std::unique_lock<std::mutex> lock(account.mutex);
        PlaceCallLocked(account, *link, Link::Place::Idle, SteadyNowNs());
        // Told also while the process exits: its last close is waited for there.
        wait->done = true;
        wait->result = r;
        account.changed.notify_all();
        if (account.exiting.load() || !link->GivenUp()) return;
        lock.unlock();
        // Nobody waits for this call any more: the client it leaves goes now that the
        // server answered, and the server counts again.
        if (link->client) CloseInTurn(*link, true);
        lock.lock();
        CallReturnedLocked(account, *link);
    }).detach();
    JackServerAccount& account = TheJackServerAccount();
    std::unique_lock<std::mutex> lock(account.mutex);
    // A call that waits for the turn while another server has an active client, or behind a
    // call whose own server does not answer, waits on that server for as long as it stays so:
    // it is given up at once, and that server is the one named. Whether the holder of the turn
    // was given up says nothing: a close left for later holds it given up on a healthy server.
    const auto waitsOn = [&] { return WaitsOnAnotherLocked(account, *link); };
    const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadlineNs)};
    account.changed.wait_until(lock, until, [&] { return wait->done || !waitsOn().empty(); });
    // A call that went into the library a moment after its wait began (an open takes a lock
    // and the library's turn first) is given that moment more, so that a server that does
    // not answer it is judged by a whole wait in the library; a call that waited longer
    // before it went in is given up at its deadline, and is late.
    if (!wait->done && patience == Patience::Whole && link->InLibrary()) {
        const long long wholeNs = link->placeSinceNs + kAnswerWaitMs * 1000000LL;
        if (wholeNs > deadlineNs && wholeNs - deadlineNs <= kEnteredLateSlackMs * 1000000LL) {
            const std::chrono::steady_clock::time_point whole{std::chrono::nanoseconds(wholeNs)};
            account.changed.wait_until(lock, whole, [&] { return wait->done; });
        }
    }
    if (wait->done) {
        result = wait->result;
        return true;
    }
    const GivenUpCall judged = JudgeGivenUpCallLocked(account, *link, patience == Patience::Whole,
                                                      patience == Patience::None);
    const bool blamed = judged.kind == GivenUpCall::Kind::Blamed;
    using Standing = Link::Standing;
    GiveUpCallLocked(account, link,
                     blamed                                        ? Standing::Blamed
                     : judged.kind == GivenUpCall::Kind::Late       ? Standing::Late
                                                                    : Standing::GivenUp);
    if (judged.kind == GivenUpCall::Kind::WaitedOnAnother) blockedBy_ = judged.blocker;
    WatchExitLocked(account);
    account.changed.notify_all();
    lock.unlock();
    GiveUp(blamed);
    return false;
}

bool JackClient::Answered(Call call, int& result)
{
    return AnsweredInTime(std::move(call), result, SteadyNowNs() + kAnswerWaitMs * 1000000LL);
}

void JackClient::GiveUp(bool blamed)
{
    stalled_ = blamed;
    Forget();
}

void JackClient::Forget()
{
    if (anchor_) {
        // A callback that already reached the owner finishes before the owner's state goes.
        anchor_->owner.store(nullptr);
        for (int i = 0; i < 1000 && anchor_->inCallback.load() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    link_.reset();
    anchor_ = nullptr;
    client_ = nullptr;
    active_ = false;
    outputs_.Clear();
    inputs_.Clear();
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
            result, SteadyNowNs(), Patience::None))
        Forget();
}

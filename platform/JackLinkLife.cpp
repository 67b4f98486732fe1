// platform/JackLinkLife.cpp — the transitions of a JACK client link's life: where its call
// stands, and what its owner's wait came to. The account's list of late calls and its calls
// unanswered per server are kept here, as the standings change, and nowhere else.
#include "platform/JackServerAccount.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Place = JackClient::Link::Place;
using Standing = JackClient::Link::Standing;

void ForgetIfSettledLocked(JackServerAccount& account, const std::string& server)
{
    if (!HasUnansweredCallLocked(account, server)) account.unanswered.erase(server);
}

// The one place a standing changes: the link leaves the list of its old standing and joins
// that of its new one.
void StandLocked(JackServerAccount& account, JackClient::Link& link, Standing to)
{
    if (link.standing == to) return;
    if (link.standing == Standing::Late)
        account.lateCalls.erase(std::remove(account.lateCalls.begin(), account.lateCalls.end(), &link),
                                account.lateCalls.end());
    if (link.standing == Standing::Blamed) {
        if (const auto found = account.unanswered.find(link.server); found != account.unanswered.end()) {
            found->second.calls.erase(&link);
            ForgetIfSettledLocked(account, link.server);
        }
    }
    link.standing = to;
    if (to == Standing::Late) account.lateCalls.push_back(&link);
    if (to == Standing::Blamed) {
        JackServerAccount::Unanswered& unanswered = account.unanswered[link.server];
        unanswered.calls.insert(&link);
        unanswered.sinceNs = SteadyNowNs();
    }
    account.changed.notify_all();
}

// A late call counts once it has been a whole wait inside the library on its server; one that
// has not gone in yet (it waits for the library's turn) has not begun that wait.
bool LateCallWaitedWholeLocked(const JackClient::Link& link)
{
    return link.InLibrary() && SteadyNowNs() - link.placeSinceNs >= JackClient::kAnswerWaitMs * 1000000LL;
}

} // namespace

void PlaceCallLocked(JackServerAccount& account, JackClient::Link& link, Place place, long long sinceNs)
{
    link.place = place;
    link.placeSinceNs = sinceNs;
    account.changed.notify_all();
}

void GiveUpCallLocked(JackServerAccount& account, const std::shared_ptr<JackClient::Link>& link, Standing standing)
{
    StandLocked(account, *link, standing);
    if (standing != Standing::Late) return;
    std::thread([link] {
        JackServerAccount& account = TheJackServerAccount();
        std::unique_lock<std::mutex> lock(account.mutex);
        while (link->standing == Standing::Late && !account.exiting.load()) {
            if (!link->InLibrary()) {
                // Not on its server yet: looked at again as the account changes, or soon.
                account.changed.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            if (LateCallWaitedWholeLocked(*link)) {
                StandLocked(account, *link, Standing::Blamed);
                return;
            }
            const long long untilNs = link->placeSinceNs + JackClient::kAnswerWaitMs * 1000000LL;
            account.changed.wait_until(lock, std::chrono::steady_clock::time_point{std::chrono::nanoseconds(untilNs)});
        }
    }).detach();
}

void CallReturnedLocked(JackServerAccount& account, JackClient::Link& link)
{
    if (link.GivenUp()) StandLocked(account, link, Standing::GivenUp);
}

void BlameLateCallsLocked(JackServerAccount& account, const std::string& server)
{
    const std::vector<JackClient::Link*> late = account.lateCalls;
    for (JackClient::Link* link : late)
        if (link->server == server && link->InLibrary()) StandLocked(account, *link, Standing::Blamed);
}

void SettleServerLocked(JackServerAccount& account, const std::string& server)
{
    std::vector<JackClient::Link*> given(account.lateCalls.begin(), account.lateCalls.end());
    if (const auto found = account.unanswered.find(server); found != account.unanswered.end())
        given.insert(given.end(), found->second.calls.begin(), found->second.calls.end());
    for (JackClient::Link* link : given)
        if (link->server == server) StandLocked(account, *link, Standing::GivenUp);
    if (const auto found = account.unanswered.find(server); found != account.unanswered.end()) {
        found->second.streams.clear();
        account.unanswered.erase(found);
    }
    account.changed.notify_all();
}

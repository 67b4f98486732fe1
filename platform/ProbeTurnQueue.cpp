// platform/ProbeTurnQueue.cpp — a ticket queue in a shared file: a counter of tickets handed
// out, the ticket served now, and who holds each recent ticket. The waiters sleep on the
// served ticket (a futex of the shared mapping), so a turn left wakes the next at once.
#include "platform/ProbeTurnQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Who holds a ticket is kept for this many tickets back: a queue longer than that passes over
// a dead holder only at its deadline.
constexpr std::uint32_t kHolderSlots = 64;
// A waiter looks again this often at whether the one before it died.
constexpr int kLookAgainMs = 20;

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t HolderEntry(std::uint32_t ticket, pid_t pid)
{
    return (static_cast<std::uint64_t>(ticket) << 32) | static_cast<std::uint32_t>(pid);
}

} // namespace

struct ProbeTurnQueue::Shared {
    std::atomic<std::uint32_t> next;     // the ticket the next to join takes
    std::atomic<std::uint32_t> serving;  // the ticket whose turn it is
    std::atomic<std::uint32_t> lastStuck;  // the last ticket passed over as stuck, plus two (0: none)
    std::atomic<std::uint64_t> holders[kHolderSlots];  // ticket and process, by ticket
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
              "the queue's counters are shared between processes");

namespace {

void WakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void SleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t value, long long ms)
{
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, value, &wait, nullptr, 0);
}

// Whether the process that took `ticket` is known to have ended; false when its slot was
// taken by a later ticket already.
bool HolderDied(const std::atomic<std::uint64_t>* holders, std::uint32_t ticket)
{
    const std::uint64_t entry = holders[ticket % kHolderSlots].load();
    if (static_cast<std::uint32_t>(entry >> 32) != ticket) return false;
    const auto pid = static_cast<pid_t>(entry & 0xffffffffu);
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    // Ended, and not yet collected by its parent: its state is Z (or X).
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* stat = std::fopen(path, "r");
    if (!stat) return false;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* afterName = read ? std::strrchr(line, ')') : nullptr;
    return afterName && afterName[1] == ' ' && (afterName[2] == 'Z' || afterName[2] == 'X');
}

} // namespace

ProbeTurnQueue::ProbeTurnQueue(const std::string& path, int holdMs, int graceMs) : holdMs_(holdMs), graceMs_(graceMs)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A new file is made the queue's size, all zeros: no ticket out, the first one served.
    // Several processes may do so at once; none ever shrinks it.
    struct stat st {};
    const bool sized = fstat(fd, &st) == 0 &&
                       (st.st_size >= static_cast<off_t>(sizeof(Shared)) || ftruncate(fd, sizeof(Shared)) == 0);
    if (sized) {
        void* mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) shared_ = static_cast<Shared*>(mapped);
    }
    close(fd);
}

ProbeTurnQueue::~ProbeTurnQueue()
{
    if (shared_) munmap(shared_, sizeof(Shared));
}

void ProbeTurnQueue::Join()
{
    if (!shared_ || joined_) return;
    ticket_ = shared_->next.fetch_add(1);
    shared_->holders[ticket_ % kHolderSlots].store(HolderEntry(ticket_, getpid()));
    joined_ = true;
}

ProbeTurnQueue::Turn ProbeTurnQueue::Wait()
{
    if (!shared_) return Turn::NoQueue;
    Join();
    std::uint32_t watched = shared_->serving.load();
    long long watchedSinceMs = NowMs();
    for (;;) {
        std::uint32_t serving = shared_->serving.load();
        // Its own ticket, or one already passed (a counter the queue's first user found ahead).
        if (static_cast<std::int32_t>(ticket_ - serving) <= 0)
            return shared_->lastStuck.load() == ticket_ + 1 ? Turn::AfterAStuckOne : Turn::Taken;
        if (serving != watched) {
            watched = serving;
            watchedSinceMs = NowMs();
        }
        // The turn before is passed over when its holder died (killed, or a waiter before this
        // one that never got that far), or kept it past its deadline. Of several waiters that
        // see so at once, one passes it.
        const bool died = HolderDied(shared_->holders, serving);
        const long long heldMs = NowMs() - watchedSinceMs;
        const bool stuck = heldMs >= holdMs_ + graceMs_;
        if (died || stuck) {
            // The ticket after a stuck one goes beside it: said before the next is woken.
            const std::uint32_t passed = serving;
            if (shared_->serving.compare_exchange_strong(serving, passed + 1)) {
                if (!died) shared_->lastStuck.store(passed + 2);
                WakeAll(shared_->serving);
            }
            continue;
        }
        SleepWhile(shared_->serving, serving, std::min<long long>(kLookAgainMs, holdMs_ + graceMs_ - heldMs));
    }
}

void ProbeTurnQueue::Leave()
{
    if (!shared_ || !joined_) return;
    std::uint32_t mine = ticket_;
    if (shared_->serving.compare_exchange_strong(mine, ticket_ + 1)) WakeAll(shared_->serving);
}

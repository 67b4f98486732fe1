// platform/ProbeTurnQueue.h — turns taken first come, first served by the processes of one
// user, through a small shared file: each process joins the queue with a ticket and waits
// until its ticket is served. A turn held past its deadline (its holder stopped or stuck) is
// passed over by the next in line, and a turn whose holder died is passed over at once.
#pragma once

#include <cstdint>
#include <string>

class ProbeTurnQueue {
public:
    // The queue kept in the file at `path` (made when missing). Each holder keeps its turn no
    // longer than `holdMs`; the next in line waits `holdMs` and `graceMs` more for it.
    ProbeTurnQueue(const std::string& path, int holdMs, int graceMs);
    ~ProbeTurnQueue();
    ProbeTurnQueue(const ProbeTurnQueue&) = delete;
    ProbeTurnQueue& operator=(const ProbeTurnQueue&) = delete;

    // Whether the file could be opened and mapped: without it, nobody takes turns.
    bool Usable() const { return shared_ != nullptr; }

    // Takes a ticket, behind every process that took one before.
    void Join();
    enum class Turn {
        Taken,          // every turn before it was left, or its holder died
        AfterAStuckOne, // a holder before it kept its turn past the deadline and was passed over
        NoQueue,        // the queue could not be used
    };
    // Waits until the ticket Join took is served; joins first when it has not.
    Turn Wait();
    // Lets the next in line go; only the turn this process holds, and only once.
    void Leave();

private:
    struct Shared;
    Shared* shared_ = nullptr;
    int holdMs_;
    int graceMs_;
    bool joined_ = false;
    std::uint32_t ticket_ = 0;
};

// tests/platform/RealtimeThreadTest.cpp — an audio thread's real-time scheduling: granted at
// the asked priority where the system allows it, never taken by a thread put at idle.
#include "platform/RealtimeThread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

struct Scheduling {
    bool raised = false;
    int policy = -1;
    int priority = -1;
};

// Runs the raise on a thread of its own, started at `startPolicy`.
Scheduling RaiseOnAThread(int priority, int startPolicy)
{
    Scheduling seen;
    std::thread([&] {
        sched_param none{};
        pthread_setschedparam(pthread_self(), startPolicy, &none);
        seen.raised = RaiseThreadToRealtime(priority);
        sched_param param{};
        pthread_getschedparam(pthread_self(), &seen.policy, &param);
        seen.priority = param.sched_priority;
    }).join();
    return seen;
}

TEST(RealtimeThread, AnOrdinaryThreadRunsFirstInFirstOutWhereGrantedAndAsBeforeWhereNot)
{
    const Scheduling seen = RaiseOnAThread(kAudioTransferPriority, SCHED_OTHER);
    if (seen.raised) {
        EXPECT_EQ(seen.policy, SCHED_FIFO);
        EXPECT_GE(seen.priority, 1);
        EXPECT_LE(seen.priority, kAudioTransferPriority);
    } else {
        EXPECT_EQ(seen.policy, SCHED_OTHER) << "refused, yet the thread's scheduling changed";
    }
}

TEST(RealtimeThread, AThreadAtIdleOrBatchSchedulingStaysThere)
{
    for (int policy : {SCHED_IDLE, SCHED_BATCH}) {
        const Scheduling seen = RaiseOnAThread(kAudioTransferPriority, policy);
        EXPECT_FALSE(seen.raised);
        EXPECT_EQ(seen.policy, policy);
    }
}

}  // namespace

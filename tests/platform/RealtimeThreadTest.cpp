// tests/platform/RealtimeThreadTest.cpp — an audio thread's real-time scheduling: granted at
// the asked priority where the system allows it, never taken by a thread put at idle.
#include "platform/RealtimeThread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

struct Scheduling {
    int startPolicy = -1;  // the thread's own before the raise (a process run at idle may keep it there)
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
        sched_param param{};
        pthread_getschedparam(pthread_self(), &seen.startPolicy, &param);
        seen.raised = RaiseThreadToRealtime(priority);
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
        EXPECT_EQ(seen.policy, seen.startPolicy) << "refused, yet the thread's scheduling changed";
    }
}

TEST(RealtimeThread, AThreadAtIdleOrBatchSchedulingStaysThere)
{
    for (int policy : {SCHED_IDLE, SCHED_BATCH}) {
        const Scheduling seen = RaiseOnAThread(kAudioTransferPriority, policy);
        ASSERT_TRUE(seen.startPolicy == SCHED_IDLE || seen.startPolicy == SCHED_BATCH) << seen.startPolicy;
        EXPECT_FALSE(seen.raised);
        EXPECT_EQ(seen.policy, seen.startPolicy);
    }
}

}  // namespace

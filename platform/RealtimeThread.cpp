// platform/RealtimeThread.cpp — real-time scheduling for the calling thread, where granted.
#include "platform/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

bool RaiseThreadToRealtime(int priority)
{
    // A process started at idle or batch scheduling was put there on purpose (a build or a
    // test run beside real work): its threads stay there.
    const int policy = sched_getscheduler(0);
    if (policy == SCHED_IDLE || policy == SCHED_BATCH) return false;
    int allowed = priority;
    // A process without the right to raise its priority at will (not privileged) may still
    // have a real-time limit of its own, as the audio group's usually is.
    rlimit limit{};
    if (geteuid() != 0 && getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        allowed = std::min<long long>(priority, static_cast<long long>(limit.rlim_cur));
    allowed = std::min(allowed, sched_get_priority_max(SCHED_FIFO));
    if (allowed < sched_get_priority_min(SCHED_FIFO)) return false;
    sched_param param{};
    param.sched_priority = allowed;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

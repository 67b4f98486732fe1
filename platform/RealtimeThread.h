// platform/RealtimeThread.h — a thread that moves audio asks for real-time scheduling, so that
// ordinary work on every processor does not keep it from the device in time.
#pragma once

// The priority a thread that hands audio to a sound device or a sound server's plugin asks
// for: above every ordinary thread, below the servers' own real-time threads (JACK's default
// is 10, PipeWire's 20 or more), which must run first to fill and empty what it hands over.
inline constexpr int kAudioTransferPriority = 5;

// Puts the calling thread under first-in-first-out real-time scheduling at `priority`, or at
// the highest the process is allowed (RLIMIT_RTPRIO) when that is lower. False, the thread
// left as it was, where the system grants none, or where the process was started at idle or
// batch scheduling on purpose: the thread then runs as before.
bool RaiseThreadToRealtime(int priority);

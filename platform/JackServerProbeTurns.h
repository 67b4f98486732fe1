// platform/JackServerProbeTurns.h — what kelvo-jack-probe and the program that starts it agree on
// about the probes' turns: where the user's queue of turns lies, and what a probe says of its
// turn before it opens.
#pragma once

#include <string>
#include <unistd.h>

// Said before the open: it came by its turn, or went without it (a turn before it was kept past
// its deadline and passed over, or the queue could not be used).
constexpr char kJackProbeHadItsTurn = 'T';
constexpr char kJackProbeWentOutOfTurn = 'L';

// How long a probe may wait in the queue before its program ends it as one that does not
// answer: far past any queue of the user's probes that moves (each turn is left within a third
// of a second, or passed over), so that only a probe that hangs before its open is ended so.
constexpr int kJackProbeQueueWaitMs = 20000;

inline std::string JackProbeTurnsPath()
{
    return "/dev/shm/kelvo-jack-probe-turns-" + std::to_string(getuid());
}

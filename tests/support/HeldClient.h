// tests/support/HeldClient.h — what a run leaves on its server at its end: its stream closed,
// and the program's one client there kept for the next run (only leaving the server, or the
// program's end, closes it).
#pragma once

#include "audio/SoundStream.h"
#include "support/ServerPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace jacktest {

inline ::testing::AssertionResult StreamClosedClientKept(const std::string& server)
{
    if (GetSoundAsio().IsStreamOpen()) return ::testing::AssertionFailure() << "the run's stream stays open";
    if (ProgramPorts(server).empty()) return ::testing::AssertionFailure() << "the run's end closed the program's client";
    return ::testing::AssertionSuccess();
}

}  // namespace jacktest

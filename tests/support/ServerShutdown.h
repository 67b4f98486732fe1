// tests/support/ServerShutdown.h — a sound server that shuts down or stops answering under a
// program's measurement while a stream records, and what the program must do then: stop
// soon and say so once.
#pragma once

#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/SoundServer.h"
#include "support/TempFolder.h"

#include "audio/SamplesLostText.h"
#include "platform/JackClient.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

// Runs `body` in a child process on fresh settings, with a server of the child's own (named
// after `label`) for a test that stops it, and the messages recorded. The child's exit code.
inline int InChildOnOwnServer(const char* label,
                              const std::function<int(jacktest::PrivateServer& own, RecordingMessages& messages)>& body) {
    TempFolder config;
    return InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        jacktest::PrivateServer own(label);
        if (!own.Running()) {
            std::fprintf(stderr, "the server of the test's own did not start\n");
            return 1;
        }
        RecordingMessages messages;
        return body(own, messages);
    });
}

// Whether one of `messages` from `first` on is a window's overrun message or its word on
// samples the device lost: the server lost a cycle under the run (a loaded machine), and the
// window stopped as it must. Such a run tells nothing of a loss, and is made again as the
// user would.
inline bool ServerLostACycle(const RecordingMessages& messages, std::size_t first) {
    return std::any_of(messages.shown.begin() + static_cast<std::ptrdiff_t>(first), messages.shown.end(),
                       [](const std::string& text) {
                           return text.rfind("This computer is", 0) == 0 || text == kSamplesLostText;
                       });
}

// Holds a cycle of the server past its period again and again, with the program's events
// handled between them, until `stopped` holds (at most `stalls` times, about 0.7 s apart):
// every capture then loses samples, so that a run that measures a spoiled step or block again
// gives up too. The disturbance of DisturbWhileRecording for a device that keeps losing. The
// server waits for the held cycle, so the stream's time runs only between the stalls.
inline void StallUntilStopped(jacktest::CycleStaller& staller, const std::function<bool()>& stopped,
                              int stalls = 40) {
    for (int i = 0; i < stalls && !stopped(); ++i) {
        staller.Stall(300);
        WaitUntil(stopped, 400);
    }
}

// Waits until `recording` holds, lets the stream run 300 ms more and disturbs the server
// (`disturb`). True when `stopped` holds within `stopWithinMs`, a message is shown within
// `sayWithinMs` of the disturbance (at least `stopWithinMs`: a run stopped by the user hears
// of the server later), nothing else is shown and `stopped` still holds two seconds later
// (when a second notice would have come), and the one message shown since begins with `said`;
// otherwise false with the reason on standard error.
inline bool DisturbWhileRecording(const std::function<void()>& disturb, int stopWithinMs, const char* said,
                                  const std::function<bool()>& recording, const std::function<bool()>& stopped,
                                  const RecordingMessages& messages, int sayWithinMs = 0) {
    auto fail = [](const char* why) {
        std::fprintf(stderr, "server lost during a measurement: %s\n", why);
        return false;
    };
    const std::size_t shownAtStart = messages.shown.size();
    if (!WaitUntil(recording, 20000)) {
        // A start that was refused said why.
        const std::string why = "the stream did not record within 20 s" +
                                (messages.shown.size() > shownAtStart ? "; said: " + messages.shown.back() : std::string());
        return fail(why.c_str());
    }
    WaitUntil([] { return false; }, 300);
    const std::size_t shownBefore = messages.shown.size();
    const auto disturbed = std::chrono::steady_clock::now();
    disturb();
    if (!WaitUntil(stopped, stopWithinMs)) {
        const std::string why = "the measurement went on for " + std::to_string(stopWithinMs) +
                                " ms after the server was disturbed";
        return fail(why.c_str());
    }
    const int sinceDisturbed = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - disturbed).count());
    WaitUntil([&] { return messages.shown.size() > shownBefore; }, std::max(0, sayWithinMs - sinceDisturbed));
    WaitUntil([] { return false; }, 2000);
    if (!stopped())
        return fail("the measurement started again within 2 s of its stop");
    if (messages.shown.size() != shownBefore + 1) {
        const std::string why = std::to_string(messages.shown.size() - shownBefore) +
                                " messages instead of one in the 2 s after the stop" +
                                (messages.shown.size() > shownBefore ? "; the last: " + messages.shown.back() : std::string());
        return fail(why.c_str());
    }
    if (messages.shown.back().rfind(said, 0) != 0)
        return fail(messages.shown.back().c_str());
    return true;
}

// The server ends while `recording` holds: "The sound server <name> has shut down (...)."
// within two seconds, as DisturbWhileRecording tells.
inline bool ShutDownWhileRecording(jacktest::PrivateServer& server, const std::function<bool()>& recording,
                                   const std::function<bool()>& stopped, const RecordingMessages& messages) {
    const std::string said = "The sound server " + server.Name() + " has shut down (";
    return DisturbWhileRecording([&] { server.Kill(); }, 2000, said.c_str(), recording, stopped,
                                 messages);
}

// The server stops answering (its process stopped) while `recording` holds, and then, when
// given, the user ends the run at once (`userStops`, a Stop or Cancel): a run the user ends
// stops within a second, one left running within the stream's wait and a margin, and
// "The sound server <name> does not answer." is said once, when the server's wait is over,
// as DisturbWhileRecording tells. The server stays stopped.
inline bool StallWhileRecording(jacktest::PrivateServer& server, const std::function<bool()>& recording,
                                const std::function<bool()>& stopped, const RecordingMessages& messages,
                                const std::function<void()>& userStops = {}) {
    auto stall = [&] {
        server.Pause();
        if (userStops)
            userStops();
    };
    const std::string said = "The sound server " + server.Name() + " does not answer.";
    return DisturbWhileRecording(stall, userStops ? 1000 : 5000, said.c_str(), recording, stopped, messages,
                                 JackClient::kAnswerWaitMs + 3000);
}

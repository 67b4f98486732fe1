// tests/support/ServerClocks.h — the rates and periods a private test server runs with, for
// tests whose promise holds at every period: a short cycle, the default one, and one far
// longer than the silence a stepped run sets between its tones.
#pragma once

#include <string>
#include <vector>

namespace jacktest {

struct ServerClock {
    int rate;
    int period;
    // Options for PrivateServer's driver: they come after the test conditions' own.
    std::vector<std::string> DriverOptions() const
    {
        return {"--rate", std::to_string(rate), "--period", std::to_string(period)};
    }
    std::string Name() const { return std::to_string(rate / 1000) + "kHz_" + std::to_string(period); }
};

inline const ServerClock kServerClocks[] = {
    {48000, 256}, {48000, 1024}, {48000, 4096}, {96000, 256}, {96000, 1024}, {96000, 4096},
};

// The clocks a timing test can be judged at in this build. Under the address sanitizer the
// engine's callback takes several times as long, and a busy machine loses a cycle of 256
// frames in every run, which leaves no run to judge. The sanitizer build checks memory, and
// the longer cycles take the same code paths.
inline std::vector<ServerClock> ServerClocksThisBuildKeepsUp()
{
    std::vector<ServerClock> clocks;
    for (const ServerClock& clock : kServerClocks) {
#ifdef __SANITIZE_ADDRESS__
        if (clock.period < 1024)
            continue;
#endif
        clocks.push_back(clock);
    }
    return clocks;
}

}  // namespace jacktest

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

}  // namespace jacktest

// tests/support/ToneGaps.h — the silences between the tones a program in this process plays
// through a sound server, as a listening client of the server heard them (tools/ToneGapListener):
// for the tests that a stepped run leaves no silence the user did not ask for between its steps.
#pragma once

#include "support/SoundServer.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace jacktest {

class ToneGaps {
public:
    explicit ToneGaps(const std::string& server) {
        pid_ = SpawnServerTool("ToneGapListener", server, toListener_, fromListener_);
        ready_ = pid_ > 0 && ReadLine(fromListener_, 10000) == "ready";
    }
    ~ToneGaps() {
        if (toListener_ >= 0)
            close(toListener_);  // its standard input closes: it ends
        if (pid_ > 0) {
            bool ended = false;
            for (int i = 0; i < 500 && !ended; ++i) {
                ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (fromListener_ >= 0)
            close(fromListener_);
    }
    ToneGaps(const ToneGaps&) = delete;
    ToneGaps& operator=(const ToneGaps&) = delete;

    bool Ready() const { return ready_; }
    // The silences heard so far between consecutive tones, in milliseconds at `rate`.
    std::vector<double> SilencesMs(int rate) {
        std::vector<double> silences;
        if (!ready_ || write(toListener_, "?", 1) != 1)
            return silences;
        std::istringstream frames(ReadLine(fromListener_, 5000));
        for (long long n; frames >> n;)
            silences.push_back(1000.0 * double(n) / rate);
        return silences;
    }

private:
    pid_t pid_ = -1;
    int toListener_ = -1;
    int fromListener_ = -1;
    bool ready_ = false;
};

}  // namespace jacktest

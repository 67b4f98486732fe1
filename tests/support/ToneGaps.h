// tests/support/ToneGaps.h — the silences between the tones a program in this process plays
// through a sound server, and how each tone ended, as a listening client of the server heard
// them (tools/ToneGapListener): for the tests that a stepped run leaves no silence the user did
// not ask for between its steps, and cuts no tone short.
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

// A tone as the listener heard it, from its first loud frame to its last.
struct HeardTone {
    long long frames = 0;
    float peak = 0.0f;
    // The loudest of its last millisecond: near 0 when it faded out, near the peak when cut.
    float end = 0.0f;
    // The loudest of its last 5 ms: about a hundredth of the peak for the engines' fade, half
    // of it for a tone cut short by a taper of its own.
    float tail = 0.0f;
};

class ToneGaps {
public:
    // `arguments` say what it hears (ToneGapListener's --watch, --port and --count); none: the
    // program's clients named kelvo.
    explicit ToneGaps(const std::string& server, const std::vector<std::string>& arguments = {}) {
        pid_ = SpawnServerTool("ToneGapListener", server, toListener_, fromListener_, arguments);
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
        std::istringstream frames(Ask('?'));
        for (long long n; frames >> n;)
            silences.push_back(1000.0 * double(n) / rate);
        return silences;
    }
    // The tones that ended so far (a tone ends once 5 ms of silence follow it).
    std::vector<HeardTone> Tones() {
        std::vector<HeardTone> tones;
        std::istringstream words(Ask('t'));
        HeardTone tone;
        char comma1 = 0, comma2 = 0, comma3 = 0;
        while (words >> tone.frames >> comma1 >> tone.peak >> comma2 >> tone.end >> comma3 >> tone.tail)
            tones.push_back(tone);
        return tones;
    }
    // The clients of its --count prefixes that came on the server ("+NAME") or left it
    // ("-NAME") while it listened, in their order.
    std::vector<std::string> ClientsCameAndWent() {
        std::vector<std::string> events;
        std::istringstream words(Ask('c'));
        for (std::string event; std::getline(words, event, '\t');)
            if (!event.empty())
                events.push_back(event);
        return events;
    }

private:
    std::string Ask(char question) {
        if (!ready_ || write(toListener_, &question, 1) != 1)
            return {};
        return ReadLine(fromListener_, 5000);
    }

    pid_t pid_ = -1;
    int toListener_ = -1;
    int fromListener_ = -1;
    bool ready_ = false;
};

}  // namespace jacktest

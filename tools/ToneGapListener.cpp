// tools/ToneGapListener.cpp — listens to what a program plays through a sound server and
// tells the silences between its tones, for the tests of the silence between a stepped run's
// steps.
//
//   ToneGapListener --server NAME [--watch PREFIX ...] [--port PORT ...] [--count PREFIX ...]
//
// Its one input hears the first output port of every client whose name begins with a watched
// PREFIX (kelvo when neither --watch nor --port is given), and each PORT named (a sink's
// monitor, which hears what the sink plays), connected as soon as the port appears. A frame
// louder than 1e-4 is a tone's; every run of quieter frames between two tones longer than 5 ms
// (a tone's zero crossings are shorter) is a silence, counted in frames of the server's clock
// (so a stream closed and opened again in between counts as the time that passed). A tone ends
// with its last loud frame once such a silence has begun. Prints "ready" once active, then
// answers each byte on its standard input with one line:
//   any byte but those below: the silences so far, in frames, separated by spaces;
//   't': the tones ended so far, each as "frames,peak,end,tail" (its length from its first
//        loud frame to its last, its loudest frame, the loudest of its last millisecond: near
//        0 for a tone that faded out, near its peak for one cut while it sounded, and the
//        loudest of its last 5 ms: a hundredth of its peak for the engines' fade, which falls
//        1 % a frame, half of it for a tone that ends in a 10 ms taper);
//   'c': the comings and goings, in their order, of the clients whose name begins with a
//        counted PREFIX since the listener started, separated by tabs (a name may hold spaces):
//        "+NAME" for a client that came on the server, "-NAME" for one that left it (a sound
//        server's plugin makes one for each stream it runs).
// Ends when its standard input closes. A process of its own: a second client inside the
// measuring process disturbs the client library.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kAudible = 1e-4f;
constexpr int kMaxSilences = 4096;
constexpr int kShortestSilenceMs = 5;

jack_port_t* input = nullptr;
// Written by the process thread only; the count is published with release.
long long silences[kMaxSilences];
std::atomic<int> silenceCount{0};
bool heardTone = false;
bool inSilence = false;
jack_nframes_t lastAudible = 0;
long long shortestSilence = 240;  // frames, set from the server's rate
std::atomic<bool> portsChanged{true};

// The tones ended, written by the process thread only; the count is published with release.
struct Tone {
    long long frames;
    float peak;
    float end;
    float tail;
};
constexpr int kMaxTones = 4096;
Tone tones[kMaxTones];
std::atomic<int> toneCount{0};
bool inTone = false;
jack_nframes_t toneFirst = 0;
float tonePeak = 0.0f;
float toneEnd = 0.0f;
float toneTail = 0.0f;
// The levels of the last 5 ms's frames, by the frame's time modulo that length.
constexpr int kTailMs = 5;
constexpr int kMaxMillisecond = 1024;
float lastFrames[kTailMs * kMaxMillisecond];
int millisecondFrames = 48;  // set from the server's rate

// The loudest of the `ms` milliseconds before the frame about to be noted at time `now`.
float LoudestOfLast(int ms, jack_nframes_t now) {
    const int kept = kTailMs * millisecondFrames;
    float loudest = 0.0f;
    for (int i = 1; i <= ms * millisecondFrames; ++i)
        loudest = std::max(loudest, lastFrames[(now - i) % kept]);
    return loudest;
}

void EndTone() {
    const int n = toneCount.load(std::memory_order_relaxed);
    if (n < kMaxTones) {
        tones[n] = {static_cast<jack_nframes_t>(lastAudible - toneFirst) + 1LL, tonePeak, toneEnd, toneTail};
        toneCount.store(n + 1, std::memory_order_release);
    }
    inTone = false;
}

std::vector<std::string> countedPrefixes;
// Written by the server's notification thread, read by the main one.
std::mutex countedMutex;
std::string countedClients;

int Process(jack_nframes_t frames, void* arg) {
    auto* client = static_cast<jack_client_t*>(arg);
    const auto* x = static_cast<const float*>(jack_port_get_buffer(input, frames));
    const jack_nframes_t first = jack_last_frame_time(client);
    for (jack_nframes_t i = 0; i < frames; ++i) {
        const jack_nframes_t now = first + i;
        const float level = std::fabs(x[i]);
        if (level <= kAudible) {
            if (inTone && now - 1 == lastAudible) {
                toneEnd = LoudestOfLast(1, now);  // the tone may end here
                toneTail = LoudestOfLast(kTailMs, now);
            } else if (inTone && static_cast<long long>(now - lastAudible) >= shortestSilence) {
                EndTone();
            }
            lastFrames[now % (kTailMs * millisecondFrames)] = level;
            inSilence = heardTone;
            continue;
        }
        lastFrames[now % (kTailMs * millisecondFrames)] = level;
        if (!inTone) {
            inTone = true;
            toneFirst = now;
            tonePeak = 0.0f;
        }
        tonePeak = std::max(tonePeak, level);
        const long long quiet = static_cast<jack_nframes_t>(now - lastAudible - 1);
        if (inSilence && quiet >= shortestSilence) {
            const int n = silenceCount.load(std::memory_order_relaxed);
            if (n < kMaxSilences) {
                silences[n] = quiet;
                silenceCount.store(n + 1, std::memory_order_release);
            }
        }
        inSilence = false;
        heardTone = true;
        lastAudible = now;
    }
    return 0;
}

void PortRegistered(jack_port_id_t, int, void*) { portsChanged = true; }

void ClientRegistered(const char* name, int registered, void*) {
    for (const std::string& prefix : countedPrefixes)
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
            std::lock_guard<std::mutex> lock(countedMutex);
            countedClients += (countedClients.empty() ? "" : "\t") + std::string(registered ? "+" : "-") + name;
            return;
        }
}

// Connects the first output port of each watched client to the input (an existing
// connection is left as it is).
void ConnectWatched(jack_client_t* client, const std::string& prefix) {
    const char** ports = jack_get_ports(client, ("^" + prefix).c_str(), nullptr, JackPortIsOutput);
    if (!ports)
        return;
    std::string lastClient;
    for (int i = 0; ports[i]; ++i) {
        const std::string name = ports[i];
        const std::string owner = name.substr(0, name.find(':'));
        if (owner == lastClient)
            continue;
        lastClient = owner;
        jack_connect(client, ports[i], jack_port_name(input));
    }
    jack_free(ports);
}

}  // namespace

int main(int argc, char** argv) {
    std::string server;
    std::vector<std::string> prefixes, named;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0)
            server = argv[++i];
        else if (std::strcmp(argv[i], "--watch") == 0)
            prefixes.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--port") == 0)
            named.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--count") == 0)
            countedPrefixes.push_back(argv[++i]);
    }
    if (server.empty()) {
        std::fprintf(stderr, "usage: ToneGapListener --server NAME [--watch PREFIX ...] [--port PORT ...] "
                             "[--count PREFIX ...]\n");
        return 2;
    }
    if (prefixes.empty() && named.empty())
        prefixes.push_back("kelvo");
    int status = 0;
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(server, "tonegaps", &status));
    if (client == nullptr) {
        std::fprintf(stderr, "ToneGapListener: the server %s did not take a client (status %#x)\n", server.c_str(),
                     static_cast<unsigned>(status));
        return 1;
    }
    shortestSilence = static_cast<long long>(jack_get_sample_rate(client)) * kShortestSilenceMs / 1000;
    millisecondFrames = std::clamp(static_cast<int>(jack_get_sample_rate(client) / 1000), 1, kMaxMillisecond);
    input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Process, client);
    jack_set_port_registration_callback(client, PortRegistered, nullptr);
    jack_set_client_registration_callback(client, ClientRegistered, nullptr);
    if (input == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "ToneGapListener: no input port\n");
        jack_client_close(client);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (portsChanged.exchange(false)) {
            for (const std::string& prefix : prefixes)
                ConnectWatched(client, prefix);
            for (const std::string& port : named)
                jack_connect(client, port.c_str(), jack_port_name(input));
        }
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 2) <= 0)
            continue;
        char byte;
        if (read(0, &byte, 1) != 1)
            break;
        std::string line;
        if (byte == 't') {
            const int n = toneCount.load(std::memory_order_acquire);
            for (int i = 0; i < n; ++i) {
                char tone[128];
                std::snprintf(tone, sizeof tone, "%s%lld,%.6g,%.6g,%.6g", i ? " " : "", tones[i].frames,
                              static_cast<double>(tones[i].peak), static_cast<double>(tones[i].end),
                              static_cast<double>(tones[i].tail));
                line += tone;
            }
        } else if (byte == 'c') {
            std::lock_guard<std::mutex> lock(countedMutex);
            line = countedClients;
        } else {
            const int n = silenceCount.load(std::memory_order_acquire);
            for (int i = 0; i < n; ++i)
                line += (i ? " " : "") + std::to_string(silences[i]);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}

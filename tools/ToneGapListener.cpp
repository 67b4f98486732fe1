// tools/ToneGapListener.cpp — listens to what a program plays through a sound server and
// tells the silences between its tones, for the tests of the silence between a stepped run's
// steps.
//
//   ToneGapListener --server NAME [--watch PREFIX]
//
// Its one input hears the first output port of every client whose name begins with PREFIX
// (kelvo by default), connected as soon as the port appears. A frame louder than 1e-4 is a
// tone's; every run of quieter frames between two tones longer than 5 ms (a tone's zero
// crossings are shorter) is a silence, counted in frames of
// the server's clock (so a stream closed and opened again in between counts as the time that
// passed). Prints "ready" once active, then answers every byte on its standard input with one
// line: the silences so far, in frames, separated by spaces. Ends when its standard input
// closes. A process of its own: a second client inside the measuring process disturbs the
// client library.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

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

int Process(jack_nframes_t frames, void* arg) {
    auto* client = static_cast<jack_client_t*>(arg);
    const auto* x = static_cast<const float*>(jack_port_get_buffer(input, frames));
    const jack_nframes_t first = jack_last_frame_time(client);
    for (jack_nframes_t i = 0; i < frames; ++i) {
        if (std::fabs(x[i]) <= kAudible) {
            inSilence = heardTone;
            continue;
        }
        const jack_nframes_t now = first + i;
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
    std::string server, prefix = "kelvo";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0)
            server = argv[++i];
        else if (std::strcmp(argv[i], "--watch") == 0)
            prefix = argv[++i];
    }
    if (server.empty()) {
        std::fprintf(stderr, "usage: ToneGapListener --server NAME [--watch PREFIX]\n");
        return 2;
    }
    int status = 0;
    auto* client = static_cast<jack_client_t*>(JackClient::OpenInTurn(server, "tonegaps", &status));
    if (client == nullptr) {
        std::fprintf(stderr, "ToneGapListener: the server %s did not take a client (status %#x)\n", server.c_str(),
                     static_cast<unsigned>(status));
        return 1;
    }
    shortestSilence = static_cast<long long>(jack_get_sample_rate(client)) * kShortestSilenceMs / 1000;
    input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Process, client);
    jack_set_port_registration_callback(client, PortRegistered, nullptr);
    if (input == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "ToneGapListener: no input port\n");
        jack_client_close(client);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (portsChanged.exchange(false))
            ConnectWatched(client, prefix);
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 2) <= 0)
            continue;
        char byte;
        if (read(0, &byte, 1) != 1)
            break;
        std::string line;
        const int n = silenceCount.load(std::memory_order_acquire);
        for (int i = 0; i < n; ++i)
            line += (i ? " " : "") + std::to_string(silences[i]);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}

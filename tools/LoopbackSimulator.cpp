// tools/LoopbackSimulator.cpp — a loopback device for the audio tests: a client of the
// sound server that passes what a program plays through a known impulse response
// (an FIR), with an optional memoryless polynomial in front of it (y = x + a·x² + b·x³, a
// distortion with known second and third harmonics), optional gain, extra delay and seeded noise,
// back to the program's
// inputs. It places itself between the program's ports and the server's physical ports:
// every connection from a watched client to a physical playback port is moved to the
// simulator's input of the same number, and every connection from a physical capture
// port to a watched client now comes from the simulator's output of that number.
//
//   LoopbackSimulator [--server NAME] [--name CLIENT] [--channels N]
//                     (--fir "c0,c1,..." | --fir-file PATH) [--square A] [--cube B] [--gain G] [--delay FRAMES]
//                     [--noise PEAK --seed S] [--source-rms R [--pink]] --watch PREFIX [--watch PREFIX ...]
//                     [--channel-fir C "c0,c1,..." | --channel-fir-file C PATH ...] [--rewire-delay MS]
//
// --channel-fir and --channel-fir-file give channel C (from 0) a response of its own in
// place of the shared one, so that a pair of inputs can carry two different responses
// (a binaural pair, an omnidirectional and a figure-of-eight microphone).
//
// With --source-rms the simulator is a source instead of a loop: every output carries
// seeded white noise (uniform, from --seed) of that RMS, and what the program plays is
// ignored. --pink turns that noise pink: its density falls 3 dB per octave (within 0.07 dB
// from 10 Hz to 20 kHz) and equals the white noise's at 1 kHz, so that every band of equal
// relative width carries the same power.
//
// It moves a program's new connections as soon as the server tells of them (it is woken by the
// server's port notifications, not by a poll). --rewire-delay MS makes it wait that long
// before each move: a device slow to be wired, for tests that a measurement waits for it.
//
// It prints "ready" once active and runs until SIGTERM or SIGINT, until the process that
// started it is gone (a test that crashed must not leave it rewiring the server), or until its
// server goes: a server started again under the same name is a new one, which this client
// could no longer serve.
#include "PartitionedConvolver.h"
#include "platform/JackClient.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> quit{false};

struct Options {
    std::string server;
    std::string name = "loopsim";
    int channels = 2;
    std::vector<float> fir{1.0f};
    std::vector<std::vector<float>> channelFir; // per channel; empty: the shared fir
    float square = 0.0f; // a of y = x + a·x² + b·x³, applied before the FIR
    float cube = 0.0f;   // b
    float gain = 1.0f;
    int delay = 0;
    float noise = 0.0f;
    float sourceRms = 0.0f; // > 0: seeded white noise of this RMS in place of the loop
    bool pink = false;      // that noise shaped to fall 3 dB per octave
    std::uint32_t seed = 1;
    std::vector<std::string> watch;
    int rewireDelayMs = 0;
};

std::vector<float> ParseList(const std::string& text)
{
    std::vector<float> values;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        if (!item.empty()) values.push_back(std::stof(item));
    return values;
}

// White noise into pink: six one-pole sections and a two-tap direct path whose sum falls
// 3 dB per octave, scaled to unit gain at 1 kHz for the server's rate.
class PinkFilter {
public:
    void SetRate(double rate)
    {
        const double w = 2 * 3.14159265358979323846 * 1000.0 / rate;
        double re = kDirect + kDelayed * std::cos(w), im = -kDelayed * std::sin(w);
        for (std::size_t k = 0; k < kPoles.size(); ++k) {
            // g / (1 - p e^{-jw})
            const double dr = 1 - kPoles[k] * std::cos(w), di = kPoles[k] * std::sin(w);
            const double d2 = dr * dr + di * di;
            re += kGains[k] * dr / d2;
            im -= kGains[k] * di / d2;
        }
        scale_ = static_cast<float>(1 / std::sqrt(re * re + im * im));
    }
    float Next(float white)
    {
        float sum = kDirect * white + kDelayed * previous_;
        for (std::size_t k = 0; k < kPoles.size(); ++k) {
            state_[k] = kPoles[k] * state_[k] + kGains[k] * white;
            sum += state_[k];
        }
        previous_ = white;
        return scale_ * sum;
    }

private:
    static constexpr std::array<float, 6> kPoles{0.99886f, 0.99332f, 0.96900f, 0.86650f, 0.55000f, -0.7616f};
    static constexpr std::array<float, 6> kGains{0.0555179f, 0.0750759f, 0.1538520f,
                                                 0.3104856f, 0.5329522f, -0.0168980f};
    static constexpr float kDirect = 0.5362f;
    static constexpr float kDelayed = 0.115926f;
    std::array<float, 6> state_{};
    float previous_ = 0.0f;
    float scale_ = 1.0f;
};

// Processing: per channel a history of delay + taps input samples, preallocated.
class Simulator : public JackClient::Handler {
public:
    Simulator(JackClient& client, const Options& o) : client_(client), o_(o)
    {
        std::size_t longest = o.fir.size();
        taps_.resize(o.channels);
        for (int c = 0; c < o.channels; ++c) {
            const std::vector<float>& fir = FirOf(c);
            longest = std::max(longest, fir.size());
            // Only the taps that are not zero cost time: a long sparse response stays real-time.
            for (std::size_t k = 0; k < fir.size(); ++k)
                if (fir[k] != 0.0f) taps_[c].push_back({static_cast<int>(k), fir[k]});
        }
        historyLength_ = o.delay + static_cast<int>(longest);
        history_.assign(o.channels, std::vector<float>(historyLength_, 0.0f));
        // A long response is convolved in partitions: tap by tap it took a third of a period
        // and more, so that a busy machine made the server late.
        convolvers_.resize(o.channels);
        for (int c = 0; c < o.channels; ++c)
            if (taps_[c].size() > kDirectTapsAtMost) {
                std::vector<float> delayed(static_cast<std::size_t>(o.delay), 0.0f);
                const std::vector<float>& fir = FirOf(c);
                delayed.insert(delayed.end(), fir.begin(), fir.end());
                convolvers_[c] = std::make_unique<PartitionedConvolver>(delayed, kPartition);
            }
        shaped_.assign(kMostFramesConvolved, 0.0f);
        noiseState_ = o.seed ? o.seed : 1;
        pink_.resize(o.channels);
    }

    // The pink filters' scale depends on the rate, known once the client is open.
    void SetRate(int rate)
    {
        for (PinkFilter& filter : pink_) filter.SetRate(rate);
    }

    const std::vector<float>& FirOf(int channel) const
    {
        const std::size_t c = static_cast<std::size_t>(channel);
        return c < o_.channelFir.size() && !o_.channelFir[c].empty() ? o_.channelFir[c] : o_.fir;
    }

    // The server's notification thread may not call the server: it wakes the main loop.
    void GraphChanged() override
    {
        {
            std::lock_guard<std::mutex> lock(graphMutex_);
            graphChanged_ = true;
        }
        graphWake_.notify_one();
    }
    // The server is going: the main loop ends (its wait wakes at once) and says why.
    void ServerShutdown(const char* reason) override
    {
        {
            std::lock_guard<std::mutex> lock(graphMutex_);
            std::snprintf(goneReason_, sizeof goneReason_, "%s", reason ? reason : "");
            serverGone_ = true;
            graphChanged_ = true;
        }
        graphWake_.notify_one();
    }
    bool ServerGone(std::string& reason)
    {
        std::lock_guard<std::mutex> lock(graphMutex_);
        reason = goneReason_;
        return serverGone_;
    }

    // Returns once the graph changed since the last call, or after `timeout`.
    void WaitForGraphChange(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(graphMutex_);
        graphWake_.wait_for(lock, timeout, [this] { return graphChanged_; });
        graphChanged_ = false;
    }

    void Process(int frames) override
    {
        if (o_.sourceRms > 0.0f) {
            // Uniform noise on [-1, 1) has an RMS of 1/sqrt(3).
            const float scale = o_.sourceRms * 1.7320508f;
            for (int c = 0; c < o_.channels; ++c) {
                float* out = client_.OutputBuffer(c, frames);
                for (int n = 0; n < frames; ++n) {
                    const float white = scale * (2.0f * NextUniform() - 1.0f);
                    out[n] = o_.pink ? pink_[c].Next(white) : white;
                }
            }
            return;
        }
        for (int c = 0; c < o_.channels; ++c) {
            const float* in = client_.InputBuffer(c, frames);
            float* out = client_.OutputBuffer(c, frames);
            std::vector<float>& h = history_[c];
            PartitionedConvolver* convolver = convolvers_[c].get();
            if (convolver && (frames % kPartition != 0 || frames > kMostFramesConvolved))
                convolver = nullptr;  // a period the partitions do not fit: tap by tap
            int pos = position_;
            for (int n = 0; n < frames; ++n) {
                const float x = in[n];
                h[pos] = x + o_.square * x * x + o_.cube * x * x * x;
                if (convolver) {
                    shaped_[n] = h[pos];
                } else {
                    float y = 0.0f;
                    for (const Tap& tap : taps_[c]) {
                        int idx = pos - o_.delay - tap.index;
                        if (idx < 0) idx += historyLength_;
                        y += tap.value * h[idx];
                    }
                    out[n] = y;
                }
                if (++pos == historyLength_) pos = 0;
            }
            if (convolver) convolver->Process(shaped_.data(), out, frames);
            for (int n = 0; n < frames; ++n) {
                float y = out[n] * o_.gain;
                if (o_.noise > 0.0f) y += o_.noise * (2.0f * NextUniform() - 1.0f);
                out[n] = y;
            }
            if (c == o_.channels - 1) position_ = pos;
        }
    }

private:
    float NextUniform() // xorshift32, seeded from the command line
    {
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        return static_cast<float>(noiseState_ >> 8) / 16777216.0f;
    }

    struct Tap {
        int index;
        float value;
    };

    // Responses of more taps than this are convolved in partitions of kPartition frames,
    // whenever the period is a multiple of it and at most kMostFramesConvolved.
    static constexpr std::size_t kDirectTapsAtMost = 64;
    static constexpr int kPartition = 256;
    static constexpr int kMostFramesConvolved = 16384;

    JackClient& client_;
    const Options& o_;
    std::vector<std::vector<Tap>> taps_; // per channel
    std::vector<std::unique_ptr<PartitionedConvolver>> convolvers_; // per channel; none: tap by tap
    std::vector<float> shaped_;
    std::vector<std::vector<float>> history_;
    int historyLength_ = 1;
    int position_ = 0;
    std::uint32_t noiseState_ = 1;
    std::vector<PinkFilter> pink_; // per channel
    std::mutex graphMutex_;
    std::condition_variable graphWake_;
    bool graphChanged_ = false;
    bool serverGone_ = false;
    char goneReason_[128] = {};
};

std::vector<float> ReadFirFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    for (char& ch : text)
        if (ch == '\n' || ch == ' ' || ch == '\t' || ch == '\r') ch = ',';
    return ParseList(text);
}

int IndexIn(const std::vector<std::string>& list, const std::string& name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

struct Move {
    std::string port;     // the watched client's port
    std::string physical; // the physical port it is connected to now
    int channel;
    bool output;          // the watched port plays (to a physical playback port)
};

// The connections between watched clients and the physical ports of the simulated channels.
std::vector<Move> PendingMoves(const JackClient& client, const Options& o)
{
    std::vector<Move> moves;
    const std::vector<std::string> playback = client.PhysicalPorts(true);
    const std::vector<std::string> capture = client.PhysicalPorts(false);
    for (const std::string& prefix : o.watch)
        for (const bool output : {true, false})
            for (const std::string& port : client.PortsOf(prefix, output))
                for (const std::string& other : client.ConnectionsOf(port)) {
                    const int k = IndexIn(output ? playback : capture, other);
                    if (k >= 0 && k < o.channels) moves.push_back({port, other, k, output});
                }
    return moves;
}

// Each new connection is made to the simulator before the physical one goes, so that the
// watched port is never left unconnected.
void Rewire(JackClient& client, const Options& o)
{
    const std::vector<Move> moves = PendingMoves(client, o);
    if (moves.empty()) return;
    if (o.rewireDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.rewireDelayMs));
    for (const Move& m : moves) {
        if (m.output) {
            client.ConnectPorts(m.port, client.OwnPortName(false, m.channel));
            client.DisconnectPorts(m.port, m.physical);
        } else {
            client.ConnectPorts(client.OwnPortName(true, m.channel), m.port);
            client.DisconnectPorts(m.physical, m.port);
        }
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: LoopbackSimulator [--server NAME] [--name CLIENT] [--channels N] "
                         "(--fir c0,c1,... | --fir-file PATH) [--square A] [--cube B] [--gain G] [--delay FRAMES] "
                         "[--noise PEAK --seed S] [--source-rms R [--pink]] --watch PREFIX ... "
                         "[--channel-fir C c0,c1,... | --channel-fir-file C PATH ...] [--rewire-delay MS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const char* env = std::getenv("JACK_DEFAULT_SERVER")) o.server = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--server") o.server = next();
        else if (a == "--name") o.name = next();
        else if (a == "--channels") o.channels = std::stoi(next());
        else if (a == "--fir") o.fir = ParseList(next());
        else if (a == "--fir-file") o.fir = ReadFirFile(next());
        else if (a == "--channel-fir" || a == "--channel-fir-file") {
            const int channel = std::stoi(next());
            if (channel < 0 || channel > 64) return Usage();
            if (o.channelFir.size() <= static_cast<std::size_t>(channel)) o.channelFir.resize(channel + 1);
            o.channelFir[channel] = a == "--channel-fir" ? ParseList(next()) : ReadFirFile(next());
        } else if (a == "--square") o.square = std::stof(next());
        else if (a == "--cube") o.cube = std::stof(next());
        else if (a == "--gain") o.gain = std::stof(next());
        else if (a == "--delay") o.delay = std::stoi(next());
        else if (a == "--noise") o.noise = std::stof(next());
        else if (a == "--source-rms") o.sourceRms = std::stof(next());
        else if (a == "--pink") o.pink = true;
        else if (a == "--seed") o.seed = static_cast<std::uint32_t>(std::stoul(next()));
        else if (a == "--watch") o.watch.push_back(next());
        else if (a == "--rewire-delay") o.rewireDelayMs = std::stoi(next());
        else return Usage();
    }
    if (o.fir.empty() || o.channels < 1 || o.delay < 0 || o.rewireDelayMs < 0) return Usage();
    if (o.server.empty()) o.server = "default";

    std::signal(SIGTERM, [](int) { quit = true; });
    std::signal(SIGINT, [](int) { quit = true; });

    JackClient client;
    Simulator simulator(client, o);
    std::string error;
    if (!client.Open(o.server, o.name, &simulator, error)) {
        std::fprintf(stderr, "LoopbackSimulator: %s\n", error.c_str());
        return 1;
    }
    simulator.SetRate(client.SampleRate());
    client.WatchGraph();
    if (!client.RegisterPorts(o.channels, o.channels, error) || !client.Activate(error)) {
        std::fprintf(stderr, "LoopbackSimulator: %s\n", error.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const pid_t parent = getppid();
    // The timeout only bounds how soon a signal or a parent gone is noticed.
    std::string goneReason;
    while (!quit && getppid() == parent && !simulator.ServerGone(goneReason)) {
        Rewire(client, o);
        simulator.WaitForGraphChange(std::chrono::milliseconds(50));
    }
    client.Close();
    if (simulator.ServerGone(goneReason)) {
        std::fprintf(stderr, "LoopbackSimulator: the server %s has gone (%s)\n", o.server.c_str(), goneReason.c_str());
        return 1;
    }
    return 0;
}

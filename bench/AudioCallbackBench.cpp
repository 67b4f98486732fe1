// bench/AudioCallbackBench.cpp — time the engine's real-time work per device buffer, as a
// fraction of the buffer's period: duplex, two channels, at 48 kHz and 192 kHz. The
// "fraction_of_period" counter is the time of one buffer's work divided by the time the
// buffer lasts (1.0 would use the whole period).
#include "audio/SoundCallbacks.h"
#include "audio/SoundEngineState.h"
#include "audio/SoundMessages.h"
#include "audio/SoundStream.h"
#include "core/SampleBuffers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The stream class's conversions without a driver: a duplex float stream whose device
// side holds one channel after another, as the stream driver lays it out.
class ConversionOnly : public CSoundApi {
public:
    ConversionOnly(unsigned frames)
    {
        stream_.bufferSize = frames;
        stream_.userFormat = kSoundFloat32;
        stream_.mode = 2;
        for (int d = 0; d < 2; ++d) {
            stream_.nUserChannels[d] = stream_.nDeviceChannels[d] = 2;
            stream_.deviceFormat[d] = kSoundFloat32;
            stream_.deviceInterleaved[d] = false;
            SetConversionInfo(d, 0);
        }
    }
    int GetApiType() const override { return 1; }
    unsigned GetDeviceCount() override { return 0; }
    SoundDeviceInfo GetDeviceInfo(unsigned) override { return {}; }
    void StartStream() override {}
    void StopStream() override {}
    void AbortStream() override {}
    long GetStreamLatency() override { return 0; }
};

void Deliver(wxWindow*, int, std::uint32_t) {}

void PrepareEngine(const std::vector<float>& signal)
{
    static bool ready = [] {
        AllocGlobalBuffers();
        SoundStartMessageForwarder(Deliver);
        return true;
    }();
    (void)ready;
    static char window;
    auto* target = reinterpret_cast<wxWindow*>(&window);
    SoundRegisterWindow(target);
    SoundEngineState& s = GetSoundEngineState();
    s.targetWindow.store(target);
    s.outputSignal = signal.data();
    s.outputLength = static_cast<int>(signal.size());
    s.outputPosition = 0;
    s.leadingSilentBlocks = 0;
    s.blockLength = 65536; // a sweep period of 2 x 32768 samples
    s.writeIndex = 0;
    s.skipBlocks = 0;
    s.periodCount = 0;
    s.averages = 1 << 30; // never finishes
    s.excitationPlays = 0;
}

// One cycle of the stream driver: the response measurement's output and input callbacks
// on the interleaved float buffers, and the stream's (de)interleaving to the ports.
void StreamDuplexCycle(benchmark::State& state)
{
    const unsigned frames = static_cast<unsigned>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    std::vector<float> signal(65536);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = 0.5f * std::sin(0.001f * i);
    PrepareEngine(signal);
    ConversionOnly stream(frames);
    std::vector<float> userOut(2 * frames), userIn(2 * frames, 0.25f), device(2 * frames);
    const int bytes = static_cast<int>(2 * frames * sizeof(float));
    for (auto _ : state) {
        ExcitationCallback(userOut.data(), bytes, 2, 5);
        stream.ConvertSamples(reinterpret_cast<char*>(device.data()), reinterpret_cast<char*>(userOut.data()),
                              stream.Stream().convertInfo[0]);
        stream.ConvertSamples(reinterpret_cast<char*>(userIn.data()), reinterpret_cast<char*>(device.data()),
                              stream.Stream().convertInfo[1]);
        ResponseCallback(userIn.data(), bytes, 2, 5);
        benchmark::DoNotOptimize(device.data());
        benchmark::ClobberMemory();
    }
    state.counters["fraction_of_period"] =
        benchmark::Counter(frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One buffer of each direction of the wave layer in a sample format: looped playback out,
// synchronous averaging in.
void WaveDuplexBuffer(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    const int format = static_cast<int>(state.range(2));
    const int bytesPerSample = format == 5 ? 4 : format;
    std::vector<float> signal(65536);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = 0.5f * std::sin(0.001f * i);
    PrepareEngine(signal);
    std::vector<unsigned char> out(2 * frames * bytesPerSample), in(2 * frames * bytesPerSample);
    PlayLoopCallback(in.data(), static_cast<int>(in.size()), 2, format); // something to read
    GetSoundEngineState().periodCount = 2;
    for (auto _ : state) {
        PlayLoopCallback(out.data(), static_cast<int>(out.size()), 2, format);
        AveragingCallback(in.data(), static_cast<int>(in.size()), 2, format);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["fraction_of_period"] =
        benchmark::Counter(frames / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// The stream driver asks for 512 frames up to 48 kHz and 1024 above; the test server runs 256.
BENCHMARK(StreamDuplexCycle)->Args({256, 48000})->Args({512, 48000})->Args({1024, 192000});
// The wave layer's buffers are 4096 frames; formats 2 (16-bit), 3 (24-bit), 5 (float).
BENCHMARK(WaveDuplexBuffer)
    ->Args({4096, 48000, 2})
    ->Args({4096, 48000, 3})
    ->Args({4096, 48000, 5})
    ->Args({4096, 192000, 2})
    ->Args({4096, 192000, 3})
    ->Args({4096, 192000, 5});

BENCHMARK_MAIN();

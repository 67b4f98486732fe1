// platform/AlsaPcm.cpp — PCM devices over ALSA: interleaved, non-blocking with bounded
// waits, the measurement rate taken exactly (no resampling).
#include "platform/PcmDevice.h"
#include "platform/PipeWireRate.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

snd_pcm_format_t AlsaFormat(int code)
{
    switch (code) {
    case 2: return SND_PCM_FORMAT_S16_LE;
    case 3: return SND_PCM_FORMAT_S24_3LE;
    case 4: return SND_PCM_FORMAT_S32_LE;
    case 5: return SND_PCM_FORMAT_FLOAT_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

int FrameBytes(const PcmFormatSpec& f) { return f.channels * (f.formatCode == 5 ? 4 : f.formatCode); }

std::vector<std::string> DeviceNames(bool capture)
{
    std::vector<std::string> names{"default"};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return names;
    for (void** h = hints; *h; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* ioid = snd_device_name_get_hint(*h, "IOID");
        bool wanted = !ioid || std::strcmp(ioid, capture ? "Input" : "Output") == 0;
        if (name && wanted && std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
        free(name);
        free(ioid);
    }
    snd_device_name_free_hint(hints);
    return names;
}

// Sets the access, format, channels and exact rate; resampling stays off.
int SetBasicParams(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, const PcmFormatSpec& f)
{
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return err;
    if ((err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 0)) < 0) return err;
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return err;
    snd_pcm_format_t format = AlsaFormat(f.formatCode);
    if (format == SND_PCM_FORMAT_UNKNOWN) return -EINVAL;
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0) return err;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, f.channels)) < 0) return err;
    return snd_pcm_hw_params_set_rate(pcm, hw, f.rate, 0);
}

// The card a PCM runs on, or -1 for one on none (a plugin, a server).
int CardOf(snd_pcm_t* pcm)
{
    snd_pcm_info_t* info;
    snd_pcm_info_alloca(&info);
    return snd_pcm_info(pcm, info) < 0 ? -1 : snd_pcm_info_get_card(info);
}

// Guards the links between the two directions, which their two workers and the caller touch.
std::mutex linkMutex;

class AlsaPcmDevice : public PcmDevice {
public:
    ~AlsaPcmDevice() override { Close(); }

    int LinkWith(PcmDevice& other) override
    {
        auto* playback = dynamic_cast<AlsaPcmDevice*>(&other);
        if (!pcm_ || !capture_ || !playback || !playback->pcm_ || playback->capture_) return -EINVAL;
        const int card = CardOf(pcm_);
        if (card < 0 || card != CardOf(playback->pcm_)) return -EXDEV;
        if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED || snd_pcm_state(playback->pcm_) != SND_PCM_STATE_PREPARED)
            return -EBADFD;
        std::lock_guard<std::mutex> lock(linkMutex);
        if (linked_ || playback->linked_) return -EBUSY;
        if (int err = snd_pcm_link(pcm_, playback->pcm_); err < 0) return err;
        linked_ = playback;
        playback->linked_ = this;
        return 0;
    }

    int Open(int deviceNumber, bool capture, const PcmFormatSpec& format, int& periodFrames,
             int& bufferFrames) override
    {
        Close();
        std::vector<std::string> names = DeviceNames(capture);
        if (deviceNumber < 0 || deviceNumber >= static_cast<int>(names.size()))
            return -ENODEV;
        capture_ = capture;
        frameBytes_ = FrameBytes(format);
        int err = snd_pcm_open(&pcm_, names[deviceNumber].c_str(),
                               capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                               SND_PCM_NONBLOCK);
        if (err < 0) {
            pcm_ = nullptr;
            return err;
        }
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        snd_pcm_uframes_t period = periodFrames;
        snd_pcm_uframes_t buffer = bufferFrames;
        if ((err = SetBasicParams(pcm_, hw, format)) < 0 ||
            (err = snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr)) < 0 ||
            (err = snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer)) < 0 ||
            (err = snd_pcm_hw_params(pcm_, hw)) < 0) {
            Close();
            return err;
        }
        snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        periodFrames = static_cast<int>(period);
        bufferFrames = static_cast<int>(buffer);
        bufferSize_ = buffer;
        snd_pcm_sw_params_t* sw;
        snd_pcm_sw_params_alloca(&sw);
        snd_pcm_sw_params_current(pcm_, sw);
        snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
        // Playback restarts by itself once full again after an underrun; capture is
        // started explicitly.
        snd_pcm_sw_params_set_start_threshold(pcm_, sw, capture ? buffer * 2 : buffer);
        // The delay's stamp on the steady clock, taken where the device moved its pointer; a
        // device that cannot stamp so gives none, and its delay is placed by the caller's clock.
        monotonicStamps_ = snd_pcm_sw_params_set_tstamp_mode(pcm_, sw, SND_PCM_TSTAMP_ENABLE) >= 0 &&
                           snd_pcm_sw_params_set_tstamp_type(pcm_, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC) >= 0;
        if ((err = snd_pcm_sw_params(pcm_, sw)) < 0) {
            Close();
            return err;
        }
        return 0;
    }

    int Start() override
    {
        if (!pcm_) return -EBADFD;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) return 0;
        // Started alone, not with a playback that holds nothing to play yet.
        Unlink();
        return snd_pcm_start(pcm_);
    }

    int Transfer(void* data, int frames, int timeoutMs) override
    {
        if (!pcm_) return -EBADFD;
        auto* p = static_cast<unsigned char*>(data);
        int done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Every round that moves nothing passes the deadline check, so a device that fails
        // or wakes without frames cannot keep the caller here. An error after some frames
        // moved is left in the device for the next call; the frames are the result.
        while (done < frames) {
            snd_pcm_sframes_t r = capture_ ? snd_pcm_readi(pcm_, p + done * frameBytes_, frames - done)
                                           : snd_pcm_writei(pcm_, p + done * frameBytes_, frames - done);
            if (r > 0) {
                done += static_cast<int>(r);
                continue;
            }
            if (r < 0 && r != -EAGAIN) return done > 0 ? done : static_cast<int>(r);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            int w = snd_pcm_wait(pcm_, static_cast<int>(left));
            if (w < 0) return done > 0 ? done : w;
        }
        return done;
    }

    int Recover(int error) override
    {
        if (!pcm_) return -EBADFD;
        // Each direction recovers on its own: a linked one would prepare the other anew too.
        Unlink();
        // Not snd_pcm_recover: it waits for a suspended device to resume without a limit.
        // A suspended device gets a few short tries, then is prepared afresh.
        if (error == -ESTRPIPE) {
            int err = -EAGAIN;
            for (int tries = 0; tries < 10 && err == -EAGAIN; ++tries) {
                err = snd_pcm_resume(pcm_);
                if (err == -EAGAIN) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (err == 0) return 0;
        }
        if (int err = snd_pcm_prepare(pcm_); err < 0) return err;
        return capture_ ? snd_pcm_start(pcm_) : 0;
    }

    int Delay(long& frames) override
    {
        frames = 0;
        if (!pcm_) return -EBADFD;
        snd_pcm_sframes_t delay = 0;
        if (int err = snd_pcm_delay(pcm_, &delay); err < 0) return err;
        frames = delay > 0 ? static_cast<long>(delay) : 0;
        return 0;
    }

    int DelayAt(long& frames, long long& stampNs) override
    {
        frames = 0;
        stampNs = 0;
        if (!pcm_) return -EBADFD;
        snd_pcm_status_t* status;
        snd_pcm_status_alloca(&status);
        if (snd_pcm_status(pcm_, status) < 0) return Delay(frames);
        // As the delay's own question: a device in an xrun or suspended says so.
        switch (snd_pcm_status_get_state(status)) {
        case SND_PCM_STATE_XRUN: return -EPIPE;
        case SND_PCM_STATE_SUSPENDED: return -ESTRPIPE;
        case SND_PCM_STATE_DISCONNECTED: return -ENODEV;
        default: break;
        }
        const snd_pcm_sframes_t delay = snd_pcm_status_get_delay(status);
        frames = delay > 0 ? static_cast<long>(delay) : 0;
        if (monotonicStamps_) {
            snd_htimestamp_t stamp;
            snd_pcm_status_get_htstamp(status, &stamp);
            stampNs = static_cast<long long>(stamp.tv_sec) * 1'000'000'000LL + stamp.tv_nsec;
        }
        return 0;
    }

    int Drop() override
    {
        if (!pcm_) return -EBADFD;
        Unlink();
        int err = snd_pcm_drop(pcm_);
        if (err < 0) return err;
        return snd_pcm_prepare(pcm_);
    }

    int Close() override
    {
        if (!pcm_) return 0;
        Unlink();
        snd_pcm_drop(pcm_);
        int err = snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return err;
    }

private:
    void Unlink()
    {
        std::lock_guard<std::mutex> lock(linkMutex);
        if (!linked_) return;
        snd_pcm_unlink(pcm_);
        linked_->linked_ = nullptr;
        linked_ = nullptr;
    }

    snd_pcm_t* pcm_ = nullptr;
    AlsaPcmDevice* linked_ = nullptr; // the other direction, while linked (under linkMutex)
    bool capture_ = false;
    int frameBytes_ = 4;
    snd_pcm_uframes_t bufferSize_ = 0;
    bool monotonicStamps_ = false;
};

class AlsaBackend : public PcmBackend {
public:
    int DeviceCount(bool capture) override { return static_cast<int>(DeviceNames(capture).size()); }

    std::string DeviceName(int deviceNumber, bool capture) override
    {
        std::vector<std::string> names = DeviceNames(capture);
        if (deviceNumber < 0 || deviceNumber >= static_cast<int>(names.size())) return {};
        return names[deviceNumber];
    }

    int Query(int deviceNumber, bool capture, const PcmFormatSpec& format) override
    {
        std::vector<std::string> names = DeviceNames(capture);
        if (deviceNumber < 0 || deviceNumber >= static_cast<int>(names.size())) return -ENODEV;
        snd_pcm_t* pcm = nullptr;
        int err = snd_pcm_open(&pcm, names[deviceNumber].c_str(),
                               capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                               SND_PCM_NONBLOCK);
        if (err < 0) return err;
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        err = SetBasicParams(pcm, hw, format);
        snd_pcm_close(pcm);
        return err < 0 ? err : 0;
    }

    std::unique_ptr<PcmDevice> CreateDevice() override { return std::make_unique<AlsaPcmDevice>(); }

    std::string ErrorText(int error) override { return snd_strerror(error); }

    bool IsServerPlugin(int deviceNumber, bool capture, int& onlyRate) override;
    ServerPluginJudgement JudgeServerPlugin(int deviceNumber, bool capture) override;
};

// Where a PCM chain ends, as far as the judgement of a server's plugin needs it.
enum class ChainEnd { Alsa, ServerPlugin, PipeWirePlugin };

// PipeWire's ALSA plugin names itself so in ALSA's description of a PCM.
constexpr const char* kPipeWirePluginName = "ALSA <-> PipeWire PCM I/O Plugin";

// A sound server's plugin (an external I/O plugin of ALSA) hands the server whatever rate it
// is given, and the server converts it, though no resampling was asked; ALSA's own PCMs (a
// card, a plug or a rate converter over one) honour that. ALSA names the type of the top PCM
// only, so a chain is followed through its description, in which each PCM describes itself
// and then its slave: the chain ends where the last slave is described. An external plugin
// describes itself by its name, which tells PipeWire's apart.
ChainEnd EndOfChain(snd_pcm_t* pcm)
{
    const bool topIsPlugin = snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return topIsPlugin ? ChainEnd::ServerPlugin : ChainEnd::Alsa;
    snd_pcm_dump(pcm, out);
    char* text = nullptr;
    const std::size_t length = snd_output_buffer_string(out, &text);
    const std::string chain(text, length);
    snd_output_close(out);
    std::size_t last = 0;
    for (const std::string marker : {"Slave: ", "Plug PCM: "})
        if (std::size_t at = chain.rfind(marker); at != std::string::npos)
            last = std::max(last, at + marker.size());
    const std::string end = chain.substr(last, chain.find('\n', last) - last);
    const ChainEnd plugin = end == kPipeWirePluginName ? ChainEnd::PipeWirePlugin : ChainEnd::ServerPlugin;
    if (topIsPlugin)
        return plugin;
    // A card, directly or under a mixer of ALSA's own.
    if (chain.find("Hardware PCM card") != std::string::npos)
        return ChainEnd::Alsa;
    if (plugin == ChainEnd::PipeWirePlugin)
        return plugin;
    // The other ends of ALSA's own that are no server's: the null device and shared memory.
    return end != "Null PCM" && end != "Shm PCM" ? ChainEnd::ServerPlugin : ChainEnd::Alsa;
}

// PipeWire answers within milliseconds; one that does not within this holds no open longer.
constexpr int kPipeWireAnswerMs = 1000;

bool AlsaBackend::IsServerPlugin(int deviceNumber, bool capture, int& onlyRate)
{
    const ServerPluginJudgement judgement = JudgeServerPlugin(deviceNumber, capture);
    onlyRate = judgement.onlyRate;
    return judgement.plugin;
}

PcmBackend::ServerPluginJudgement AlsaBackend::JudgeServerPlugin(int deviceNumber, bool capture)
{
    ServerPluginJudgement judgement;
    judgement.made = false;
    std::vector<std::string> names = DeviceNames(capture);
    if (deviceNumber < 0 || deviceNumber >= static_cast<int>(names.size())) return judgement;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, names[deviceNumber].c_str(),
                     capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return judgement;
    judgement.made = true;
    const ChainEnd end = EndOfChain(pcm);
    judgement.plugin = end != ChainEnd::Alsa;
    // PipeWire's plugin takes any rate, whatever PipeWire runs at: PipeWire itself is asked.
    if (end == ChainEnd::PipeWirePlugin)
        judgement.serverRate = [] { return PipeWireGraphRate(kPipeWireAnswerMs); };
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned lowest = 0, highest = 0;
    // Without resampling a plug over the plugin offers only the plugin's own rates.
    if (judgement.plugin && snd_pcm_hw_params_any(pcm, hw) >= 0 && snd_pcm_hw_params_set_rate_resample(pcm, hw, 0) >= 0 &&
        snd_pcm_hw_params_get_rate_min(hw, &lowest, nullptr) >= 0 &&
        snd_pcm_hw_params_get_rate_max(hw, &highest, nullptr) >= 0 && lowest == highest)
        judgement.onlyRate = static_cast<int>(lowest);
    snd_pcm_close(pcm);
    return judgement;
}

} // namespace

PcmBackend& AlsaPcmBackend()
{
    static AlsaBackend backend;
    return backend;
}

// audio/SoundStream.cpp — the stream classes and the stream driver over a JACK server.
#include "audio/SoundStream.h"

#include "audio/CycleWatchdog.h"
#include "audio/SampleConvert.h"
#include "audio/SoundEngine.h"
#include "platform/JackClient.h"
#include "platform/ProgramStart.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <semaphore.h>
#include <sys/wait.h>
#include <thread>

namespace {

long long SteadyClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CSoundErrorEx::PrintMessage() const { std::cerr << '\n' << message_ << "\n\n"; }

// ---------------------------------------------------------------- CSoundApi

CSoundApi::CSoundApi() { ClearStreamInfo(); }

CSoundApi::~CSoundApi() = default;

void CSoundApi::ClearStreamInfo()
{
    stream_.mode = -75;
    stream_.state.store(-50);
    stream_.sampleRate = 0;
    stream_.bufferSize = 0;
    stream_.nBuffers = 0;
    stream_.userFormat = 0;
    stream_.userInterleaved = true;
    stream_.streamTime.store(0.0);
    stream_.callback = nullptr;
    stream_.userData = nullptr;
    stream_.apiHandle = nullptr;
    stream_.deviceBuffer = nullptr;
    for (int i = 0; i < 2; ++i) {
        stream_.device[i] = 11111;
        stream_.doConvertBuffer[i] = false;
        stream_.deviceInterleaved[i] = true;
        stream_.doByteSwap[i] = false;
        stream_.nUserChannels[i] = 0;
        stream_.nDeviceChannels[i] = 0;
        stream_.channelOffset[i] = 0;
        stream_.deviceFormat[i] = 0;
        stream_.latency[i] = 0;
        stream_.userBuffer[i] = nullptr;
        stream_.convertInfo[i] = SoundConvertInfo{};
    }
}

unsigned CSoundApi::GetFormatBytes(unsigned long format)
{
    switch (format) {
    case kSoundSInt8: return 1;
    case kSoundSInt16: return 2;
    case kSoundSInt24: return 3;
    case kSoundSInt32: return 4;
    case kSoundFloat32: return 4;
    case kSoundFloat64: return 8;
    default: return 0; // "Undefined audio format." is a warning only
    }
}

void CSoundApi::CheckStreamOpen()
{
    if (stream_.state.load() == -50) {
        errorText_ = "A sound stream is not open!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
}

void CSoundApi::RaiseError(int type)
{
    compose_.str("");
    compose_.clear();
    if (type == CSoundErrorEx::kWarning) {
        if (showWarnings_) std::cerr << '\n' << errorText_ << "\n\n";
        return;
    }
    throw CSoundErrorEx(errorText_, type);
}

void CSoundApi::AdvanceStreamTime()
{
    if (stream_.sampleRate)
        stream_.streamTime.store(stream_.streamTime.load(std::memory_order_relaxed) +
                                     double(stream_.bufferSize) / stream_.sampleRate,
                                 std::memory_order_relaxed);
}

double CSoundApi::GetStreamTime()
{
    CheckStreamOpen();
    return stream_.streamTime.load();
}

unsigned CSoundApi::GetStreamSampleRate()
{
    CheckStreamOpen();
    return stream_.sampleRate;
}

bool CSoundApi::OpenDirection(unsigned, int, unsigned, unsigned, unsigned, unsigned long, unsigned*,
                              SoundStreamOptions*)
{
    return false;
}

unsigned CSoundApi::FindDevice(const std::string&) { return std::numeric_limits<unsigned>::max(); }

void CSoundApi::OpenStream(const SoundStreamParameters* out, const SoundStreamParameters* in,
                           unsigned long format, unsigned sampleRate, unsigned* bufferFrames,
                           SoundStreamCallback callback, void* userData, SoundStreamOptions* options)
{
    if (stream_.state.load() != -50) {
        errorText_ = "Stream is already open!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (out && out->nChannels < 1) {
        errorText_ = "Number of output channels undefined!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (in && in->nChannels < 1) {
        errorText_ = "Number of input channels undefined!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (!out && !in) {
        errorText_ = "I/O parameters undefined!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (GetFormatBytes(format) == 0) {
        errorText_ = "Undefined wave format!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    // A device chosen by name is looked up in the list as last read (read anew when it does
    // not hold the name), and the open goes on with that place: the open itself is the
    // library's word on that device, and a list read anew at every open would wait on the
    // library's word on every other device. Only an open by place reads the list first.
    const bool byName = (!out || !out->deviceName.empty()) && (!in || !in->deviceName.empty());
    unsigned count = byName ? ListedDeviceCount(0) : GetDeviceCount();
    SoundStreamParameters outNamed, inNamed;
    if (out && !out->deviceName.empty()) {
        outNamed = *out;
        outNamed.deviceId = FindDevice(out->deviceName);
        out = &outNamed;
    }
    if (in && !in->deviceName.empty()) {
        inNamed = *in;
        inNamed.deviceId = FindDevice(in->deviceName);
        in = &inNamed;
    }
    count = ListedDeviceCount(count);
    if (out && out->deviceId >= count) {
        errorText_ = UnlistedDeviceText(out->deviceName);
        if (errorText_.empty()) errorText_ = "Requested output device is invalid.";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (in && in->deviceId >= count) {
        errorText_ = UnlistedDeviceText(in->deviceName);
        if (errorText_.empty()) errorText_ = "Requested input device is invalid.";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    ClearStreamInfo();
    // One side now, the other kept for later: the first side's open checks it.
    prepared_ = {};
    const int only = options && out && in ? options->openSide : -1;
    if (only == 0) prepared_ = {1, in->deviceId, in->nChannels, in->firstChannel};
    if (only == 1) prepared_ = {0, out->deviceId, out->nChannels, out->firstChannel};
    if (only == 1) out = nullptr;
    if (only == 0) in = nullptr;
    if (out && !OpenDirection(out->deviceId, 0, out->nChannels, out->firstChannel, sampleRate,
                              format, bufferFrames, options))
        RaiseError(CSoundErrorEx::kDriverError);
    if (in && !OpenDirection(in->deviceId, 1, in->nChannels, in->firstChannel, sampleRate, format,
                             bufferFrames, options)) {
        if (out) {
            std::string text = errorText_;
            CloseStream();
            errorText_ = text;
        }
        RaiseError(CSoundErrorEx::kDriverError);
    }
    stream_.callback = callback;
    stream_.userData = userData;
    if (options) options->numberOfBuffers = stream_.nBuffers;
    stream_.state.store(0);
}

void CSoundApi::SetConversionInfo(int direction, unsigned firstChannel)
{
    SoundConvertInfo& ci = stream_.convertInfo[direction];
    const int d = direction;
    if (d == 0) {
        ci.inJump = stream_.nUserChannels[0];
        ci.outJump = stream_.nDeviceChannels[0];
        ci.inFormat = stream_.userFormat;
        ci.outFormat = stream_.deviceFormat[0];
    } else {
        ci.inJump = stream_.nDeviceChannels[1];
        ci.outJump = stream_.nUserChannels[1];
        ci.inFormat = stream_.deviceFormat[1];
        ci.outFormat = stream_.userFormat;
    }
    ci.channels = std::min(ci.inJump, ci.outJump);
    ci.inOffset.clear();
    ci.outOffset.clear();
    const int frames = static_cast<int>(stream_.bufferSize);
    const bool userIl = stream_.userInterleaved;
    const bool devIl = stream_.deviceInterleaved[d];
    if (userIl == devIl) {
        for (int k = 0; k < ci.channels; ++k) {
            ci.inOffset.push_back(userIl ? k : k * frames);
            ci.outOffset.push_back(userIl ? k : k * frames);
        }
        if (!userIl) ci.inJump = ci.outJump = 1;
    } else if ((d == 0 && !userIl) || (d == 1 && !devIl)) {
        // The reading side is not interleaved.
        for (int k = 0; k < ci.channels; ++k) {
            ci.inOffset.push_back(k * frames);
            ci.outOffset.push_back(k);
        }
        ci.inJump = 1;
    } else {
        for (int k = 0; k < ci.channels; ++k) {
            ci.inOffset.push_back(k);
            ci.outOffset.push_back(k * frames);
        }
        ci.outJump = 1;
    }
    if (firstChannel > 0) {
        std::vector<int>& deviceSide = d == 0 ? ci.outOffset : ci.inOffset;
        int add = devIl ? static_cast<int>(firstChannel) : static_cast<int>(firstChannel) * frames;
        for (int& o : deviceSide) o += add;
    }
}

namespace {

// One sample read as an integer aligned to 32 bits or as a double in [-1, 1).
struct Sample {
    bool isFloat;
    std::int64_t i; // the sample's integer in its own width
    double f;
};

Sample Load(const char* p, unsigned long format)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    switch (format) {
    case kSoundSInt8: return {false, static_cast<std::int8_t>(u[0]), 0};
    case kSoundSInt16: return {false, sample::GetS16(u), 0};
    case kSoundSInt24: return {false, sample::GetUpper24(u) >> 8, 0};
    case kSoundSInt32: return {false, sample::GetS32(u), 0};
    case kSoundFloat32: return {true, 0, sample::GetF32(u)};
    default: {
        double d;
        std::memcpy(&d, p, 8);
        return {true, 0, d};
    }
    }
}

int Bits(unsigned long format)
{
    switch (format) {
    case kSoundSInt8: return 8;
    case kSoundSInt16: return 16;
    case kSoundSInt24: return 24;
    default: return 32;
    }
}

std::int64_t Saturate(double v, int bits)
{
    double hi = std::ldexp(1.0, bits - 1) - 1.0;
    double lo = -std::ldexp(1.0, bits - 1);
    if (!(v == v)) return 0;
    if (v >= hi) return static_cast<std::int64_t>(hi);
    if (v <= lo) return static_cast<std::int64_t>(lo);
    return static_cast<std::int64_t>(v); // truncation toward zero
}

void Store(char* p, unsigned long format, const Sample& s, unsigned long fromFormat)
{
    auto* u = reinterpret_cast<unsigned char*>(p);
    if (format == kSoundFloat32 || format == kSoundFloat64) {
        double v;
        if (s.isFloat) {
            v = s.f;
        } else if (format == kSoundFloat32) {
            v = std::ldexp(static_cast<double>(s.i), -(Bits(fromFormat) - 1));
        } else {
            static const double kDiv[] = {0, 0, 32767.5, 8388607.5, 2147483647.5};
            int b = Bits(fromFormat);
            v = b == 8 ? std::ldexp(static_cast<double>(s.i), -7) : s.i / kDiv[b / 8];
        }
        if (format == kSoundFloat32) {
            float f = static_cast<float>(v);
            std::memcpy(p, &f, 4);
        } else {
            std::memcpy(p, &v, 8);
        }
        return;
    }
    const int bits = Bits(format);
    std::int64_t w;
    if (s.isFloat) {
        w = Saturate(s.f * (std::ldexp(1.0, bits - 1) - 1.0), bits);
    } else {
        int shift = bits - Bits(fromFormat);
        w = shift >= 0 ? s.i * (std::int64_t(1) << shift) : s.i >> -shift;
    }
    switch (format) {
    case kSoundSInt8: u[0] = static_cast<unsigned char>(static_cast<std::int8_t>(w)); break;
    case kSoundSInt16: sample::PutS16(u, static_cast<std::int16_t>(w)); break;
    case kSoundSInt24: sample::PutUpper24(u, static_cast<std::int32_t>(w * 256)); break;
    case kSoundSInt32: sample::PutS32(u, static_cast<std::int32_t>(w)); break;
    default: break;
    }
}

} // namespace

void CSoundApi::ConvertSamples(char* outBuffer, const char* inBuffer, const SoundConvertInfo& info)
{
    const unsigned outBytes = GetFormatBytes(info.outFormat);
    const unsigned inBytes = GetFormatBytes(info.inFormat);
    if (outBytes == 0 || inBytes == 0) return;
    if (outBuffer == stream_.deviceBuffer && stream_.mode == 2 &&
        stream_.nDeviceChannels[0] < stream_.nDeviceChannels[1])
        std::memset(outBuffer, 0, std::size_t(stream_.bufferSize) * info.outJump * outBytes);
    const unsigned frames = stream_.bufferSize;
    if (info.inFormat == kSoundFloat32 && info.outFormat == kSoundFloat32) {
        // The stream driver's own case: de-interleaving and interleaving floats.
        const float* in = reinterpret_cast<const float*>(inBuffer);
        float* out = reinterpret_cast<float*>(outBuffer);
        for (unsigned i = 0; i < frames; ++i, in += info.inJump, out += info.outJump)
            for (int k = 0; k < info.channels; ++k)
                out[info.outOffset[k]] = in[info.inOffset[k]];
        return;
    }
    for (unsigned i = 0; i < frames; ++i) {
        for (int k = 0; k < info.channels; ++k) {
            const char* src = inBuffer + (std::size_t(i) * info.inJump + info.inOffset[k]) * inBytes;
            char* dst = outBuffer + (std::size_t(i) * info.outJump + info.outOffset[k]) * outBytes;
            if (info.inFormat == info.outFormat)
                std::memcpy(dst, src, inBytes);
            else
                Store(dst, info.outFormat, Load(src, info.inFormat), info.inFormat);
        }
    }
}

void CSoundApi::SwapSampleBytes(char* buffer, unsigned samples, unsigned long format)
{
    unsigned bytes = GetFormatBytes(format);
    if (bytes <= 1) return;
    for (unsigned i = 0; i < samples; ++i, buffer += bytes)
        std::reverse(buffer, buffer + bytes);
}

// ---------------------------------------------------------------- CSoundAsio

class CSoundAsio::Handler : public JackClient::Handler {
public:
    explicit Handler(CSoundAsio& owner) : owner_(owner) {}
    void Process(int) override {}  // every cycle comes with its frame time
    void ProcessAt(int frames, std::uint32_t cycleFrameTime) override { owner_.ProcessBuffers(frames, cycleFrameTime); }
    void XrunAt(std::uint32_t frameTime) override { owner_.cycleClock_.NoteXrun(frameTime); }
    void ServerShutdown(const char* reason) override
    {
        // The held client is no use any more, and goes now, whether a stream is open on it or
        // not: the library holds its server as gone, and refuses every open, until each of its
        // clients is closed. Only a stream open on it has a loss to tell.
        owner_.clientGone_.store(true);
        if (owner_.stream_.state.load() != -50) owner_.LoseServer(reason ? reason : "");
        owner_.goneWake_.notify_all();
    }
    void SampleRateChanged(int rate) override
    {
        // Only flagged here: stopping waits for the stream's own thread, so the stop is
        // left to the next operation on the GUI thread.
        unsigned current = owner_.stream_.sampleRate;
        if (current && static_cast<unsigned>(rate) != current)
            owner_.rateChanged_.store(true, std::memory_order_release);
    }

private:
    CSoundAsio& owner_;
};

CSoundAsio::CSoundAsio()
{
    auto* sem = new sem_t;
    sem_init(sem, 0, 0);
    drained_ = sem;
}

CSoundAsio::~CSoundAsio()
{
    StopReleasingGoneClients();
    watchdog_.reset();
    idleWatchdog_.reset();
    try {
        CloseStream();
    } catch (...) {
    }
    LeaveServer();
    auto* sem = static_cast<sem_t*>(drained_);
    sem_destroy(sem);
    delete sem;
}

unsigned CSoundAsio::GetDeviceCount()
{
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    if (stream_.state.load() == -50)
        servers_ = JackClient::ReachableServers();
    return static_cast<unsigned>(servers_.size());
}

namespace {

std::string NotRunningText(const std::string& server) { return "The sound server " + server + " is not running."; }

} // namespace

std::string CSoundAsio::UnlistedDeviceText(const std::string& name)
{
    if (name.empty()) return {};
    // Left out of the list while a call of ours waits on it: it is there, and does not answer.
    if (JackClient::AwaitsAnswer(name)) return "Error (the server does not answer) initializing driver (" + name + ").";
    return NotRunningText(name);
}

unsigned CSoundAsio::FindDevice(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    const auto find = [&] {
        std::string listed;
        for (unsigned i = 0; i < servers_.size(); ++i)
            if (GetDriverName(i, listed) && listed == name) return i;
        return static_cast<unsigned>(servers_.size());
    };
    unsigned found = find();
    // The list waits only briefly for servers the library has not spoken of yet: the one
    // asked for by name is asked of it until it speaks.
    if (found == servers_.size() && !name.empty() && stream_.state.load() == -50 &&
        JackClient::StateOf(name) == JackClient::ServerState::Running) {
        servers_ = JackClient::ReachableServers();
        found = find();
    }
    return found;
}

bool CSoundAsio::GetDriverName(unsigned device, std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    if (!servers_.empty() && device < servers_.size()) {
        // The full name: a cut one would open no server, and two names alike in their first
        // characters would be one.
        name = servers_[device];
        return true;
    }
    name.clear();
    return false;
}

SoundDeviceInfo CSoundAsio::GetDeviceInfo(unsigned device)
{
    SoundDeviceInfo info;
    if (stream_.state.load() != -50) {
        errorText_ = " Identification of ASIO devices not allowed while stream is opened.";
        RaiseError(CSoundErrorEx::kWarning);
        return info;
    }
    unsigned count = GetDeviceCount();
    if (count == 0) {
        errorText_ = "ASIO devices not found!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    if (device >= count) {
        errorText_ = " ASIO device number is invalid!";
        RaiseError(CSoundErrorEx::kInvalidParameter);
    }
    std::string name;
    GetDriverName(device, name);
    return ProbeServer(name);
}

SoundDeviceInfo CSoundAsio::GetDeviceInfo(const std::string& server)
{
    if (stream_.state.load() != -50) {
        errorText_ = " Identification of ASIO devices not allowed while stream is opened.";
        RaiseError(CSoundErrorEx::kWarning);
        return {};
    }
    GetDeviceCount();
    return ProbeServer(server);
}

SoundDeviceInfo CSoundAsio::ProbeServer(const std::string& name)
{
    SoundDeviceInfo info;
    info.name = name;
    std::lock_guard<std::recursive_mutex> lock(clientMutex_);
    // The held client answers for its own server. The client library cannot have clients of
    // two servers at once: one held elsewhere goes, as the user looks at another server.
    JackClient probe;
    JackClient* asked = &probe;
    if (client_ && client_->IsOpen() && client_->ServerName() == name && !clientGone_.load() && !idleStalled_.load())
        asked = client_.get();
    else if (client_)
        LeaveServer();
    if (asked == &probe) {
        Handler quiet(*this);
        std::string why;
        if (!probe.Open(name, clientName_ + "-probe", &quiet, why)) {
            info.notAnswering = probe.Stalled();
            info.heldBy = probe.BlockedBy();
            errorText_ = "ASIO error (" + why + ") initializing (" + name + ").";
            RaiseError(CSoundErrorEx::kWarning);
            return info;
        }
    }
    info.outputChannels = static_cast<unsigned>(asked->PhysicalPorts(true).size());
    info.inputChannels = static_cast<unsigned>(asked->PhysicalPorts(false).size());
    if (info.outputChannels && info.inputChannels)
        info.duplexChannels = std::min(info.outputChannels, info.inputChannels);
    static const unsigned kRates[] = {8000, 11025, 16000, 22050, 32000, 44100,
                                      48000, 88200, 96000, 176400, 192000};
    unsigned rate = static_cast<unsigned>(asked->SampleRate());
    for (unsigned r : kRates)
        if (r == rate) info.sampleRates.push_back(r);
    info.nativeFormats = kSoundFloat32;
    // The default server is the first of the list.
    const bool isDefault = FindDevice(name) == 0;
    info.isDefaultOutput = info.outputChannels > 0 && isDefault;
    info.isDefaultInput = info.inputChannels > 0 && isDefault;
    info.probed = true;
    if (asked == &probe) probe.Close();
    return info;
}

bool CSoundAsio::ShowControlPanel(unsigned device)
{
    if (stream_.state.load() != -50) {
        try {
            AbortStream();
        } catch (const CSoundErrorEx&) {
        }
    }
    std::string name;
    if (!GetDriverName(device, name)) {
        errorText_ = "Unable to get driver name. ";
        return false;
    }
    if (!StartProgramDetached({"qjackctl"})) {
        errorText_ = "Error opening control panel for " + name + ".";
        return false;
    }
    return true;
}

void CSoundAsio::ReleaseClient(bool streamUsesIt)
{
    std::lock_guard<std::recursive_mutex> hold(clientMutex_);
    clientActive_.store(false);
    // A close waits for the server's answer, which a stalled server would not give in time.
    if (client_ && (stalled_.load() || idleStalled_.load())) client_->Abandon();
    else if (client_ && !client_->Close() && streamUsesIt && !serverLost_.load()) LoseUnansweringServer();
    client_.reset();
    wiredFirst_[0] = wiredFirst_[1] = -1;
    wiredPorts_[0] = wiredPorts_[1] = 0;
    clientGone_.store(false);
    idleStalled_.store(false);
    // The given-up client, while its close is outstanding, now tells the account itself.
    std::lock_guard<std::mutex> lock(accountMutex_);
    if (stallReported_) ReportStreamCycles(watchedServer_, false, this);
    stallReported_ = false;
    clientHeld_ = false;
}

namespace {


} // namespace

void CSoundAsio::ReleaseGoneClients()
{
    std::unique_lock<std::mutex> lock(goneMutex_);
    while (!goneStop_) {
        // Woken by the notice; looked at now and then also, should a notice come between the
        // look and the wait.
        goneWake_.wait_for(lock, std::chrono::milliseconds(200));
        if (goneStop_ || !clientGone_.load()) continue;
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> hold(clientMutex_);
            // A stream open on it has taken its loss already: the release tells nothing more.
            if (clientGone_.load() && client_) ReleaseClient(false);
        }
        lock.lock();
    }
}

void CSoundAsio::StopReleasingGoneClients()
{
    {
        std::lock_guard<std::mutex> lock(goneMutex_);
        goneStop_ = true;
    }
    goneWake_.notify_all();
    if (goneReleaser_.joinable()) goneReleaser_.join();
}

void CSoundAsio::LeaveServerAtExit()
{
    // Registered with the first client, after every static object made before it (a test's
    // own server among them): the client goes before any of them is destroyed, and no
    // notice of a server's end reaches a stream object being destroyed.
    static const bool registered = std::atexit([] {
        CSoundAsio& stream = GetSoundAsio();
        stream.StopReleasingGoneClients();
        stream.watchdog_.reset();
        stream.idleWatchdog_.reset();
        try {
            stream.CloseStream();
        } catch (...) {
        }
        stream.LeaveServer();
    }) == 0;
    (void)registered;
}

bool CSoundAsio::HoldsClientOn(const std::string& server)
{
    std::lock_guard<std::recursive_mutex> hold(clientMutex_);
    return client_ && client_->IsOpen() && client_->ServerName() == server;
}

void CSoundAsio::LeaveServer()
{
    std::lock_guard<std::recursive_mutex> hold(clientMutex_);
    if (stream_.state.load() != -50 || !client_) return;
    ReleaseClient(false);
}

bool CSoundAsio::HeldClientServes(const std::string& server)
{
    if (!client_ || !client_->IsOpen() || client_->ServerName() != server || clientGone_.load() || idleStalled_.load())
        return false;
    if (!clientActive_.load()) return true;  // no cycle due: nothing to judge it by
    // An active client is called every cycle: one late past a loaded machine's worst stands
    // still, and its server is not waited on again.
    const int rate = std::max(1, client_->SampleRate());
    const int lateMs = 300 + static_cast<int>(4000L * client_->BufferSize() / rate);
    if (SteadyClockNs() - lastCycleNs_.load(std::memory_order_relaxed) < lateMs * 1000000LL) return true;
    const unsigned seen = cycles_.load(std::memory_order_relaxed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateMs);
    while (cycles_.load(std::memory_order_relaxed) == seen) {
        if (clientGone_.load()) return false;
        if (std::chrono::steady_clock::now() >= until) {
            stalled_.store(true);  // given up, not closed
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool CSoundAsio::Wire(std::string& why)
{
    const int outputs = client_->OutputCount(), inputs = client_->InputCount();
    const int first[2] = {static_cast<int>(stream_.channelOffset[0]), static_cast<int>(stream_.channelOffset[1])};
    const int ports[2] = {outputs, inputs};
    // Ports wired from other first channels are taken off first; those wired so are connected
    // again all the same (the library leaves a connection that stands as it is): whatever
    // moved them meanwhile, the stream starts on the physical ports it asked for.
    bool rewire = false;
    for (int d = 0; d < 2; ++d)
        if (ports[d] > 0 && wiredPorts_[d] > 0 && wiredFirst_[d] != first[d]) rewire = true;
    if (rewire && !client_->DisconnectOwnPorts(why)) return false;
    wiredFirst_[0] = wiredFirst_[1] = -1;
    wiredPorts_[0] = wiredPorts_[1] = 0;
    if (!client_->ConnectPhysical(first[0], first[1], why)) return false;
    for (int d = 0; d < 2; ++d) {
        wiredFirst_[d] = first[d];
        wiredPorts_[d] = ports[d];
    }
    return true;
}

void CSoundAsio::WaitForProcessInFlight()
{
    const unsigned begun = processBegun_.load();
    for (int i = 0; i < 2000 && static_cast<int>(begun - processEnded_.load()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool CSoundAsio::IdleClientDue()
{
    return clientActive_.load() && !idleStalled_.load() && stream_.state.load() != 1 && !verdictPending_.load() &&
           !serverLost_.load();
}

void CSoundAsio::StallIdleClient()
{
    std::lock_guard<std::mutex> lock(accountMutex_);
    if (!clientHeld_ || stream_.state.load() == 1) return;
    idleStalled_.store(true);
    if (!stallReported_) {
        ReportStreamCycles(watchedServer_, true, this);
        stallReported_ = true;
    }
}

std::string CSoundAsio::UnansweringLossText()
{
    std::lock_guard<std::mutex> lock(accountMutex_);
    return "The sound server " + watchedServer_ + " does not answer.";
}

bool CSoundAsio::TakeLoss(const std::string& text)
{
    // The server's notice, the watchdog and a call that had no answer may each find the loss:
    // the first one tells it.
    if (lossTaken_.exchange(true)) return false;
    std::strncpy(lostText_, text.c_str(), sizeof(lostText_) - 1);
    lostText_[sizeof(lostText_) - 1] = '\0';
    lossUnshown_.store(true, std::memory_order_relaxed);
    serverLost_.store(true, std::memory_order_release);
    sem_post(static_cast<sem_t*>(drained_));
    return true;
}

void CSoundAsio::LoseUnansweringServer()
{
    if (TakeLoss(UnansweringLossText())) SoundNotifyServerLost(MessageStream());
}

void CSoundAsio::LoseServer(const char* reason)
{
    // A loss is not an overrun: no samples were late, the stream ended.
    if (TakeLoss("The sound server " + serverName_ + " has shut down (" + reason + ")."))
        SoundNotifyServerLost(MessageStream());
}

void CSoundAsio::LoseStalledServer()
{
    if (lossTaken_.load()) return;
    stalled_.store(true);
    {
        // While the stream still holds its client, the account learns it from here; a client
        // already given up left a close given up for lateness, which counts from now on.
        std::lock_guard<std::mutex> lock(accountMutex_);
        if (clientHeld_ && !stallReported_) {
            ReportStreamCycles(watchedServer_, true, this);
            stallReported_ = true;
        } else if (!clientHeld_) {
            ReportLateCallsUnanswered(watchedServer_);
        }
    }
    // Told as the loss of the stream the watchdog judged: when that stream was left awaiting
    // its verdict and another opened since, its window is not the new stream's.
    if (TakeLoss(UnansweringLossText())) SoundNotifyServerLost(watchedStream_);
    verdictPending_.store(false);
}

int CSoundAsio::LateCycleMs() const
{
    return 300 + static_cast<int>(4000L * stream_.bufferSize / std::max(1u, stream_.sampleRate));
}

bool CSoundAsio::NextCycleCame()
{
    // A cycle comes every few milliseconds from a server that answers; a loaded machine's
    // comes late by a few hundred. Past that the stop does not wait: the server is judged by
    // the watchdog, from its last cycle, as for a stream that runs on.
    const unsigned seen = cycles_.load(std::memory_order_relaxed);
    if (silenceSeen_ && seen == silentAt_) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LateCycleMs());
    while (cycles_.load(std::memory_order_relaxed) == seen && !serverLost_.load()) {
        if (std::chrono::steady_clock::now() >= until) {
            silenceSeen_ = true;
            silentAt_ = seen;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    silenceSeen_ = false;
    return true;
}

void CSoundAsio::LeaveSilentStream()
{
    leftStream_.store(MessageStream());
    verdictPending_.store(true);
    stream_.state.store(0, std::memory_order_release);
    stalled_.store(true);  // given up, not closed: a close would wait on the server
    ReleaseClient();
}

bool CSoundAsio::CyclesDue()
{
    if (serverLost_.load()) return false;
    // Read before the state: a generation set since belongs to a stream opened after this one.
    const std::uint32_t stream = MessageStream();
    if (stream_.state.load(std::memory_order_acquire) == 1) {
        watchedStream_ = stream;
        return true;
    }
    if (!verdictPending_.load()) return false;
    watchedStream_ = leftStream_.load();
    // The given-up client's close returned: its server answers after all, and nothing is said.
    std::string server;
    {
        std::lock_guard<std::mutex> lock(accountMutex_);
        if (clientHeld_) return true;  // still being given up
        server = watchedServer_;
    }
    if (JackClient::HasCallOutstanding(server)) return true;
    verdictPending_.store(false);
    return false;
}

void CSoundAsio::WatchCycles()
{
    if (watchdog_) return;
    // Not a call on the server: a stopped server would not answer it. The stream only counts
    // as stalled once, and is then treated as one whose server shut down.
    watchdog_ = std::make_unique<CCycleWatchdog>([this] { return CyclesDue(); },
                                                 [this] { return cycles_.load(std::memory_order_relaxed); },
                                                 [this] { LoseStalledServer(); }, JackClient::kAnswerWaitMs);
}

void CSoundAsio::FreeStreamBuffers()
{
    for (auto& b : stream_.userBuffer) {
        std::free(b);
        b = nullptr;
    }
    std::free(stream_.deviceBuffer);
    stream_.deviceBuffer = nullptr;
}

namespace {

// Whether `channels` from `firstChannel` on lie within `ports` physical ports; summed in 64
// bits, so that an offset near the top of its type does not wrap into range.
bool ChannelsFit(unsigned channels, unsigned firstChannel, std::size_t ports)
{
    return std::uint64_t(channels) + firstChannel <= ports;
}

std::string ChannelsText(const std::string& server, unsigned channels, unsigned firstChannel)
{
    return "ASIO driver (" + server + ") does not support requested num. channels (" + std::to_string(channels) +
           ") + offset (" + std::to_string(firstChannel) + ").";
}

} // namespace

bool CSoundAsio::OpenDirection(unsigned device, int direction, unsigned channels,
                               unsigned firstChannel, unsigned sampleRate, unsigned long format,
                               unsigned* bufferFrames, SoundStreamOptions* options)
{
    // The held client is not let go by another thread while a stream is made on it.
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    const bool inputOfOpenOutput = direction == 1 && stream_.mode == 0;
    if (inputOfOpenOutput && stream_.device[0] != device) {
        errorText_ = "ASIO must use the same device for input and output!";
        return false;
    }
    std::string name;
    if (!GetDriverName(device, name)) {
        errorText_ = "Unable to get driver name (Invalid input parameter.).";
        return false;
    }
    // A refused open leaves the held client as it is, unless its server did not answer.
    auto fail = [&](const std::string& text) {
        errorText_ = text;
        if (client_ && !client_->IsOpen()) ReleaseClient();
        FreeStreamBuffers();
        return false;
    };
    if (!inputOfOpenOutput) {
        // A verdict still due on the last stream is the account's now: it refuses this open
        // while that server holds the library, and the refusal says so.
        verdictPending_.store(false);
        silenceSeen_ = false;
        serverLost_.store(false);
        lossUnshown_.store(false);
        rateChanged_.store(false);
        stalled_.store(false);
        lossTaken_.store(false);
        if (!handler_) handler_ = std::make_unique<Handler>(*this);
        std::lock_guard<std::recursive_mutex> hold(clientMutex_);
        // The client held from the last stream serves this one when it is on its server and
        // still called; any other goes first (the library takes one server at a time).
        if (client_ && !HeldClientServes(name)) ReleaseClient(false);
        stalled_.store(false);
    }
    if (!inputOfOpenOutput && !client_) {
        std::lock_guard<std::recursive_mutex> hold(clientMutex_);
        client_ = std::make_unique<JackClient>();
        std::string why;
        if (!client_->Open(name, clientName_, handler_.get(), why)) {
            const bool ownServerSaid = !client_->Stalled() && client_->BlockedBy().empty();
            client_.reset();
            // A server listed a moment ago that the library now finds nowhere is refused as one
            // the list no longer holds: the open's failure is the library's fresh word on it.
            const JackClient::ServerState state =
                ownServerSaid ? JackClient::StateOf(name) : JackClient::ServerState::NotAnswering;
            if (state == JackClient::ServerState::Gone || state == JackClient::ServerState::Absent)
                errorText_ = NotRunningText(name);
            else
                errorText_ = "Error (" + why + ") initializing driver (" + name + ").";
            return false;
        }
        std::lock_guard<std::mutex> lock(accountMutex_);
        watchedServer_ = name;
        clientHeld_ = true;
    }
    if (!inputOfOpenOutput) {
        serverName_ = name;
        LeaveServerAtExit();
        if (!goneReleaser_.joinable() && !goneStop_) goneReleaser_ = std::thread([this] { ReleaseGoneClients(); });
        if (!idleWatchdog_)
            idleWatchdog_ = std::make_unique<CCycleWatchdog>([this] { return IdleClientDue(); },
                                                             [this] { return cycles_.load(std::memory_order_relaxed); },
                                                             [this] { StallIdleClient(); }, JackClient::kAnswerWaitMs);
    }
    std::vector<std::string> ports = client_->PhysicalPorts(direction == 0);
    if (!ChannelsFit(channels, firstChannel, ports.size())) return fail(ChannelsText(name, channels, firstChannel));
    stream_.nUserChannels[direction] = channels;
    stream_.nDeviceChannels[direction] = channels;
    stream_.channelOffset[direction] = firstChannel;
    if (static_cast<unsigned>(client_->SampleRate()) != sampleRate)
        return fail("ASIO driver (" + name + ") does not support sample rate: " +
                    std::to_string(sampleRate) + ".");
    stream_.userFormat = format;
    stream_.deviceFormat[direction] = kSoundFloat32;
    unsigned frames = static_cast<unsigned>(client_->BufferSize());
    if (inputOfOpenOutput && frames != stream_.bufferSize)
        return fail("ASIO input/output buffer sizes differ!");
    *bufferFrames = frames;
    stream_.bufferSize = frames;
    stream_.nBuffers = 2;
    stream_.userInterleaved = !(options && (options->flags & 1));
    stream_.deviceInterleaved[direction] = false;
    latencyPort_[direction] = ports[firstChannel];
    if (!inputOfOpenOutput && prepared_.direction >= 0) PrepareOtherSide();
    std::string why;
    if (!client_->RegisterPorts(direction == 0 ? channels : client_->OutputCount(),
                                direction == 1 ? channels : 0, why))
        return fail("ASIO driver (" + name + ") error (" + why + ") creating buffers.");
    stream_.doConvertBuffer[direction] =
        stream_.userFormat != stream_.deviceFormat[direction] ||
        (stream_.userInterleaved != stream_.deviceInterleaved[direction] && channels > 1);
    std::size_t userBytes = std::size_t(channels) * GetFormatBytes(format) * frames;
    std::free(stream_.userBuffer[direction]);
    stream_.userBuffer[direction] = static_cast<char*>(std::calloc(userBytes, 1));
    if (!stream_.userBuffer[direction]) return fail("Error allocating user buffer memory.");
    // The device buffer holds one slice per channel; both directions share it, also one
    // opened later on the running stream.
    std::size_t deviceBytes = std::size_t(std::max(channels, prepared_.channels)) * 4 * frames;
    if (inputOfOpenOutput)
        deviceBytes = std::max(deviceBytes, std::size_t(stream_.nDeviceChannels[0]) * 4 * frames);
    std::free(stream_.deviceBuffer);
    stream_.deviceBuffer = static_cast<char*>(std::calloc(deviceBytes, 1));
    if (!stream_.deviceBuffer) return fail("Error allocating ASIO buffer memory.");
    stream_.sampleRate = sampleRate;
    stream_.device[direction] = device;
    stream_.state.store(0);
    stream_.mode = inputOfOpenOutput ? 2 : direction;
    if (stream_.doConvertBuffer[direction]) SetConversionInfo(direction, 0);
    return true;
}

void CSoundAsio::PrepareOtherSide()
{
    // Not refused here: a device with outputs only (or inputs only) serves the side it has,
    // and the side left for later is judged when it is opened.
    const int d = prepared_.direction;
    stream_.channelOffset[d] = prepared_.firstChannel;
    const std::vector<std::string> ports = client_->PhysicalPorts(d == 0);
    if (ChannelsFit(prepared_.channels, prepared_.firstChannel, ports.size()))
        latencyPort_[d] = ports[prepared_.firstChannel];
}

bool CSoundAsio::HasSide(int direction) const
{
    const int mode = stream_.mode.load();
    return mode == 2 || (mode >= 0 && mode == direction);
}

bool CSoundAsio::OpenPreparedSide()
{
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    const int d = prepared_.direction;
    if (stream_.state.load() == -50 || d < 0 || !client_) {
        errorText_ = stalled_.load() ? "The sound server " + serverName_ + " does not answer." : "A sound stream is not open!";
        return false;
    }
    const unsigned channels = prepared_.channels;
    // The ports as they are now: the server's devices may have come or gone since the open.
    const std::vector<std::string> ports = client_->PhysicalPorts(d == 0);
    if (!ChannelsFit(channels, prepared_.firstChannel, ports.size())) {
        errorText_ = ChannelsText(serverName_, channels, prepared_.firstChannel);
        return false;
    }
    // Its latency, when the open found no port to read it from.
    if (stream_.latency[d] == 0 && latencyPort_[d].empty()) latencyPort_[d] = ports[prepared_.firstChannel];
    std::string why;
    if (!client_->RegisterPorts(d == 0 ? static_cast<int>(channels) : client_->OutputCount(),
                                d == 1 ? static_cast<int>(channels) : client_->InputCount(), why)) {
        errorText_ = "ASIO driver (" + serverName_ + ") error (" + why + ") creating buffers.";
        return false;
    }
    stream_.nUserChannels[d] = channels;
    stream_.nDeviceChannels[d] = channels;
    stream_.deviceFormat[d] = kSoundFloat32;
    stream_.deviceInterleaved[d] = false;
    stream_.doConvertBuffer[d] = stream_.userFormat != stream_.deviceFormat[d] ||
                                 (stream_.userInterleaved != stream_.deviceInterleaved[d] && channels > 1);
    std::free(stream_.userBuffer[d]);
    stream_.userBuffer[d] = static_cast<char*>(
        std::calloc(std::size_t(channels) * GetFormatBytes(stream_.userFormat) * stream_.bufferSize, 1));
    if (!stream_.userBuffer[d]) {
        errorText_ = "Error allocating user buffer memory.";
        return false;
    }
    if (stream_.doConvertBuffer[d]) SetConversionInfo(d, 0);
    if (stream_.state.load() == 1 && !Wire(why)) {
        errorText_ = "ASIO error (" + why + ") starting device.";
        return false;
    }
    stream_.device[d] = prepared_.device;
    prepared_.direction = -1;
    // The cycle serves the new side from here on: its ports and buffers are in place.
    stream_.mode.store(2);
    return true;
}

void CSoundAsio::StartStream()
{
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    CheckStreamOpen();
    if (stream_.state.load() == 1) return;
    std::string why;
    if (serverLost_.load()) why = "the server has shut down";
    else if (!client_) why = "the server does not answer";  // given up as the stream stopped
    else {
        const bool activated = client_->Activate(why);
        clientActive_.store(activated && client_->IsOpen());
        if (activated && Wire(why)) why.clear();
    }
    if (!why.empty()) {
        errorText_ = "ASIO error (" + why + ") starting device.";
        RaiseError(CSoundErrorEx::kDriverError);
    }
    drainCounter_.store(0);
    internalDrain_.store(false);
    while (sem_trywait(static_cast<sem_t*>(drained_)) == 0) {
    }
    cycleClock_.Restart();
    WatchCycles();
    stream_.state.store(1, std::memory_order_release);
}

void CSoundAsio::StopStream()
{
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    CheckStreamOpen();
    if (stream_.state.load() != 1) return;
    const bool running = stream_.state.load() == 1 && !serverLost_.load();
    if (running && !NextCycleCame()) {
        LeaveSilentStream();
        return;
    }
    if (running && (stream_.mode == 0 || stream_.mode == 2) && drainCounter_.load() == 0 &&
        !rateChanged_.load()) {
        // Let the output play out two buffers of silence, but never wait without end: a
        // server that stops calling us must not hang the caller.
        drainCounter_.store(1);
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        long ms = 500 + 8L * 1000 * stream_.bufferSize / std::max(1u, stream_.sampleRate);
        until.tv_sec += ms / 1000;
        until.tv_nsec += (ms % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        int waited;
        while ((waited = sem_timedwait(static_cast<sem_t*>(drained_), &until)) != 0 && errno == EINTR) {
        }
        // No cycle played the drain out: the server stopped right after the last one.
        if (waited != 0 && !serverLost_.load()) {
            LeaveSilentStream();
            return;
        }
    }
    // The client stays active and plays silence from the next cycle on: the next start
    // costs no call on the server.
    stream_.state.store(0);
    rateChanged_.store(false);
}

void CSoundAsio::AbortStream()
{
    CheckStreamOpen();
    if (stream_.state.load() != 0) StopStream();
}

long CSoundAsio::GetStreamLatency()
{
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    CheckStreamOpen();
    long total = 0;
    for (int d = 0; d < 2; ++d) {
        if (!HasSide(d) && prepared_.direction != d) continue;
        // Read when first asked: the server may answer a latency query only at its next
        // cycle, which an open that nobody asks of its latency need not wait for.
        if (!latencyPort_[d].empty() && client_) {
            stream_.latency[d] = static_cast<unsigned long>(client_->PortLatency(latencyPort_[d], d == 0));
            latencyPort_[d].clear();
        }
        total += static_cast<long>(stream_.latency[d]);
    }
    return total;
}

void CSoundAsio::CloseStream()
{
    std::lock_guard<std::recursive_mutex> holdClient(clientMutex_);
    if (stream_.state.load() == -50) return;
    // A running stream leaves its client at the next cycle's boundary; one whose server sent
    // no cycle within a late cycle's time is left as silent, its client given up and its
    // server judged by the watchdog, as when no cycle came before a stop.
    if (stream_.state.load() == 1 && !serverLost_.load() && client_ && !NextCycleCame()) LeaveSilentStream();
    stream_.state.store(-50);
    // No cycle still works with the stream's buffers once this returns; the client plays
    // silence from here on.
    WaitForProcessInFlight();
    if (client_ && (serverLost_.load() || !client_->IsOpen())) ReleaseClient();
    FreeStreamBuffers();
    prepared_ = {};
    for (std::string& port : latencyPort_) port.clear();
    stream_.mode = -75;
}

std::string CSoundAsio::CurrentErrorText() const
{
    // A loss shown and done with (its stream closed) gives way to what went wrong since.
    if (serverLost_.load(std::memory_order_acquire) && (IsStreamOpen() || lossUnshown_.load()))
        return lostText_;
    return errorText_;
}

bool CSoundAsio::ProcessBuffers(int frames, std::uint32_t cycleFrameTime)
{
    // Sequentially consistent with CloseStream's state and wait: either the close sees this
    // cycle begun and waits for it, or this cycle sees the stream closed.
    processBegun_.fetch_add(1);
    cycles_.fetch_add(1, std::memory_order_relaxed);
    lastCycleNs_.store(SteadyClockNs(), std::memory_order_relaxed);
    const int state = stream_.state.load();
    const unsigned written = state == -50 ? 0 : RunStreamCycle(frames, cycleFrameTime, state);
    // Ports no stream wrote this cycle (a client no stream uses, a stream that only records,
    // ports beyond its channels) play silence: the server would play what they held last.
    if (client_) {
        const unsigned ports = static_cast<unsigned>(client_->OutputCount());
        for (unsigned k = written; k < ports; ++k)
            std::memset(client_->OutputBuffer(static_cast<int>(k), frames), 0, sizeof(float) * frames);
    }
    processEnded_.fetch_add(1, std::memory_order_release);
    return state != -50;
}

unsigned CSoundAsio::RunStreamCycle(int frames, std::uint32_t cycleFrameTime, int state)
{
    // A stream that does not run has begun to flow only at its next start.
    if (state == 1)
        cycleClock_.Advance(static_cast<std::uint32_t>(cycleFrameTime), frames);
    else
        cycleClock_.Halt();
    // A stream counted lost takes nothing more, should its server go on after all: what the
    // window keeps of the run is what it had when it heard of the loss.
    if (state != 1 || rateChanged_.load(std::memory_order_relaxed) || serverLost_.load(std::memory_order_relaxed) ||
        static_cast<unsigned>(frames) != stream_.bufferSize)
        return 0;
    if (drainCounter_.load(std::memory_order_relaxed) > 3) {
        if (internalDrain_.load(std::memory_order_relaxed))
            stream_.state.store(0, std::memory_order_release);
        sem_post(static_cast<sem_t*>(drained_));
        return 0;
    }
    const int mode = stream_.mode.load();  // a side opened on the running stream joins here
    int drain = drainCounter_.load(std::memory_order_relaxed);
    if (drain == 0) {
        // Frames lost on the server's clock were lost to every side the stream serves.
        unsigned status = 0;
        if (cycleClock_.Current().lossCount > 0) {
            if (mode != 1) status |= 2;
            if (mode != 0) status |= 1;
        }
        int result = stream_.callback(mode != 1 ? stream_.userBuffer[0] : nullptr,
                                      mode != 0 ? stream_.userBuffer[1] : nullptr,
                                      stream_.bufferSize, stream_.streamTime.load(), status,
                                      stream_.userData);
        if (result == 2) {
            stream_.state.store(0, std::memory_order_release);
            return 0;
        }
        drain = result;
        drainCounter_.store(result, std::memory_order_relaxed);
        if (result == 1) internalDrain_.store(true, std::memory_order_relaxed);
    }
    unsigned written = 0;
    bool skipInput = false;
    if (mode == 0 || mode == 2) {
        if (drain <= 1) {
            const char* source = stream_.userBuffer[0];
            if (stream_.doConvertBuffer[0]) {
                ConvertSamples(stream_.deviceBuffer, stream_.userBuffer[0], stream_.convertInfo[0]);
                source = stream_.deviceBuffer;
            }
            for (unsigned k = 0; k < stream_.nDeviceChannels[0]; ++k)
                std::memcpy(client_->OutputBuffer(static_cast<int>(k), frames),
                            source + std::size_t(k) * frames * sizeof(float), sizeof(float) * frames);
            written = stream_.nDeviceChannels[0];
        }
        if (drain != 0) {
            drainCounter_.fetch_add(1, std::memory_order_relaxed);
            skipInput = true;
        }
    }
    if (!skipInput && (mode == 1 || mode == 2)) {
        char* target = stream_.doConvertBuffer[1] ? stream_.deviceBuffer : stream_.userBuffer[1];
        for (unsigned k = 0; k < stream_.nDeviceChannels[1]; ++k)
            std::memcpy(target + std::size_t(k) * frames * sizeof(float), client_->InputBuffer(static_cast<int>(k), frames),
                        sizeof(float) * frames);
        if (stream_.doConvertBuffer[1])
            ConvertSamples(stream_.userBuffer[1], stream_.deviceBuffer, stream_.convertInfo[1]);
    }
    AdvanceStreamTime();
    return written;
}

CSoundAsio& GetSoundAsio()
{
    static CSoundAsio stream;
    return stream;
}

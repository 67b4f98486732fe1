// audio/SoundStream.h — the duplex stream classes: the abstract stream with its format
// conversions, and the stream driver implementation over a JACK server, where each
// reachable server is one driver and its physical ports are the driver's channels.
#pragma once

#include "audio/ServerCycleClock.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <condition_variable>
#include <vector>

// Stream sample formats, one bit each.
inline constexpr unsigned long kSoundSInt8 = 1;
inline constexpr unsigned long kSoundSInt16 = 2;
inline constexpr unsigned long kSoundSInt24 = 4;
inline constexpr unsigned long kSoundSInt32 = 8;
inline constexpr unsigned long kSoundFloat32 = 16;
inline constexpr unsigned long kSoundFloat64 = 32;

class CSoundErrorEx : public std::exception {
public:
    enum Type { kWarning = 0, kInvalidParameter = 6, kDriverError = 8 };
    CSoundErrorEx(std::string message, int type) : message_(std::move(message)), type_(type) {}
    ~CSoundErrorEx() override = default;
    const char* what() const noexcept override { return message_.c_str(); }
    virtual void PrintMessage() const;
    virtual int GetType() const { return type_; }
    virtual const std::string& GetMessage() const { return message_; }

private:
    std::string message_;
    int type_;
};

struct SoundDeviceInfo {
    bool probed = false;
    std::string name;
    unsigned outputChannels = 0;
    unsigned inputChannels = 0;
    unsigned duplexChannels = 0;
    bool isDefaultOutput = false;
    bool isDefaultInput = false;
    std::vector<unsigned> sampleRates;
    unsigned long nativeFormats = 0;
    // Why a server was not probed, when for want of an answer: it does not answer itself, or
    // another server kept the probe from being made (the sound library's opens wait on it).
    bool notAnswering = false;
    std::string heldBy;
};

struct SoundStreamParameters {
    unsigned deviceId = 0;
    unsigned nChannels = 0;
    unsigned firstChannel = 0;
    // When set, the device is the one of this name in the device list as the open reads it,
    // and deviceId is not looked at: a list's places move as devices come and go, so only a
    // name holds a choice from one reading of the list to the next.
    std::string deviceName;
};

struct SoundStreamOptions {
    unsigned flags = 0; // bit 0: user buffers not interleaved
    unsigned numberOfBuffers = 0;
    // -1: the stream opens every side it is given. 0 or 1: it opens that side (output or
    // input) only; the other side given is kept, and OpenPreparedSide checks it and opens it
    // on the open stream later. A stream used one way then costs the server no ports of the
    // other, and opens on a server with no physical ports the other way.
    int openSide = -1;
};

// status bit 0: input overflow, bit 1: output underflow. Returns 0 to go on, 1 to drain
// the output and stop, 2 to stop at once.
using SoundStreamCallback = int (*)(void* outputBuffer, void* inputBuffer, unsigned frames,
                                    double streamTime, unsigned status, void* userData);

struct SoundConvertInfo {
    int channels = 0;
    int inJump = 0;
    int outJump = 0;
    unsigned long inFormat = 0;
    unsigned long outFormat = 0;
    std::vector<int> inOffset;
    std::vector<int> outOffset;
};

struct SoundStreamInfo {
    unsigned device[2] = {11111, 11111};
    void* apiHandle = nullptr;
    std::atomic<int> mode{-75};  // 0 output, 1 input, 2 duplex, -75 none; read by the cycle
    std::atomic<int> state{-50}; // 0 stopped, 1 running, -50 closed
    char* userBuffer[2] = {nullptr, nullptr};
    char* deviceBuffer = nullptr;
    bool doConvertBuffer[2] = {false, false};
    bool userInterleaved = true;
    bool deviceInterleaved[2] = {true, true};
    bool doByteSwap[2] = {false, false};
    unsigned sampleRate = 0;
    unsigned bufferSize = 0;
    unsigned nBuffers = 0;
    unsigned nUserChannels[2] = {0, 0};
    unsigned nDeviceChannels[2] = {0, 0};
    unsigned channelOffset[2] = {0, 0};
    unsigned long latency[2] = {0, 0};
    unsigned long userFormat = 0;
    unsigned long deviceFormat[2] = {0, 0};
    SoundStreamCallback callback = nullptr;
    void* userData = nullptr;
    SoundConvertInfo convertInfo[2];
    std::atomic<double> streamTime{0.0};
};

class CSoundApi {
public:
    CSoundApi();
    virtual ~CSoundApi();
    virtual int GetApiType() const = 0;
    virtual unsigned GetDeviceCount() = 0;
    virtual SoundDeviceInfo GetDeviceInfo(unsigned device) = 0;
    virtual unsigned GetDefaultInputDevice() { return 0; }
    virtual unsigned GetDefaultOutputDevice() { return 0; }
    virtual void CloseStream() {}
    virtual void StartStream() = 0;
    virtual void StopStream() = 0;
    virtual void AbortStream() = 0;
    virtual long GetStreamLatency() = 0;
    virtual double GetStreamTime();

    // Opens a stream; throws CSoundErrorEx. bufferFrames returns the granted size.
    void OpenStream(const SoundStreamParameters* outputParameters,
                    const SoundStreamParameters* inputParameters, unsigned long format,
                    unsigned sampleRate, unsigned* bufferFrames, SoundStreamCallback callback,
                    void* userData, SoundStreamOptions* options);
    unsigned GetStreamSampleRate();
    bool IsStreamOpen() const { return stream_.state.load() != -50; }
    bool IsStreamRunning() const { return stream_.state.load() == 1; }
    const std::string& GetErrorText() const { return errorText_; }

    static unsigned GetFormatBytes(unsigned long format);
    // Converts one buffer between formats and layouts; float to integer truncates toward
    // zero and saturates at the integer range.
    void ConvertSamples(char* outBuffer, const char* inBuffer, const SoundConvertInfo& info);
    static void SwapSampleBytes(char* buffer, unsigned samples, unsigned long format);
    void SetConversionInfo(int direction, unsigned firstChannel);
    SoundStreamInfo& Stream() { return stream_; }

protected:
    virtual bool OpenDirection(unsigned device, int direction, unsigned channels,
                               unsigned firstChannel, unsigned sampleRate, unsigned long format,
                               unsigned* bufferFrames, SoundStreamOptions* options);
    // The place of the device named `name` in the list GetDeviceCount read last; a place past
    // the list when it holds no such device (the base knows no names: always).
    virtual unsigned FindDevice(const std::string& name);
    // How many devices the list holds now: FindDevice may have read it again.
    virtual unsigned ListedDeviceCount(unsigned lastCount) { return lastCount; }
    // The error text for the device named `name` that the list left out: it exists but does
    // not answer, or it does not run; empty for a device chosen by its place alone (the base
    // knows no names), which keeps the text of a place out of range.
    virtual std::string UnlistedDeviceText(const std::string&) { return {}; }
    // The side an open left for later (SoundStreamOptions::openSide): its direction, or -1.
    struct PreparedSide {
        int direction = -1;
        unsigned device = 0;
        unsigned channels = 0;
        unsigned firstChannel = 0;
    };
    PreparedSide prepared_;
    void CheckStreamOpen();
    void RaiseError(int type);
    void AdvanceStreamTime();
    void ClearStreamInfo();

    std::ostringstream compose_;
    std::string errorText_;
    bool showWarnings_ = false;
    SoundStreamInfo stream_;
};

class JackClient;
class CCycleWatchdog;

class CSoundAsio : public CSoundApi {
public:
    CSoundAsio();
    ~CSoundAsio() override;
    int GetApiType() const override { return 1; }
    unsigned GetDeviceCount() override; // servers reachable now, the default one first
    SoundDeviceInfo GetDeviceInfo(unsigned device) override;
    // The server of that name as it is now, wherever it stands in the list.
    SoundDeviceInfo GetDeviceInfo(const std::string& server);
    void CloseStream() override;
    void StartStream() override;
    void StopStream() override;
    void AbortStream() override;
    // The latency of the stream as a duplex one: a side left for later counts with its latency.
    // Read from the server when first asked. GUI thread.
    long GetStreamLatency() override;
    // Opens the side the open left for later on the open stream, running or not: its ports
    // are registered (and connected, when the stream runs) and the cycle then serves both
    // sides. False with the error text when no side was left, the server has too few physical
    // ports for its channels, or its ports could not be made.
    bool OpenPreparedSide();
    // Whether the open stream serves that side (0 output, 1 input).
    bool HasSide(int direction) const;
    // The process keeps one client on the server it streams to, from the first stream there
    // until it leaves that server or ends: a stream joins the client at its start and leaves
    // it at its close, each at a cycle's boundary, and the client's ports and connections stay
    // for the next. Whether a client is held on `server` now.
    bool HoldsClientOn(const std::string& server);
    // Lets the held client go, when no stream is open: the program chose another server, or
    // ends. Its server is not waited on when it does not answer.
    void LeaveServer();

    bool GetDriverName(unsigned device, std::string& name);
    // The name the program's clients carry on the server (JACK adds a suffix when a second
    // client of that name comes); each program sets its own before its first open.
    void SetClientName(const std::string& name) { clientName_ = name; }
    const std::string& ClientName() const { return clientName_; }
    bool ShowControlPanel(unsigned device);
    // The real-time work of one cycle, whose first frame the server's clock has at
    // `cycleFrameTime`; false only when the stream is closed.
    bool ProcessBuffers(int frames, std::uint32_t cycleFrameTime);
    // The open stream's share of a cycle in `state`: the number of output ports it wrote.
    unsigned RunStreamCycle(int frames, std::uint32_t cycleFrameTime, int state);
    // The cycle under way on the server's frame clock, with the frames the server lost before
    // it (a gap it skipped, the cycles xrun notices hit): the cycle's thread, inside the
    // stream's callback. The status handed to the callback is non-zero when it lost some.
    const ServerCycleClock::Cycle& CurrentCycle() const { return cycleClock_.Current(); }
    // Set when the server went away while the stream was open, or stopped answering it: a
    // call of the stream had no answer in time, or the stream's cycles stood still for
    // JackClient::kAnswerWaitMs (also those of a stream stopped meanwhile, until its server
    // answers the given-up client).
    bool ServerLost() const { return serverLost_.load(); }
    // Set with ServerLost until the loss was shown to the user (MarkLossShown) or the next
    // stream opens: a stream that lost its server while it closed has its loss still to show.
    bool LossUnshown() const { return lossUnshown_.load(); }
    void MarkLossShown() { lossUnshown_.store(false); }
    // Set when the server changed its rate while the stream was open.
    bool RateChanged() const { return rateChanged_.load(); }
    // The server the open stream is on.
    const std::string& StreamServer() const { return serverName_; }
    // The error text, or what the user reads of the server's loss while the stream it went
    // from is open or its loss unshown: its end, with the reason it gave, or that it does not
    // answer, by its name.
    std::string CurrentErrorText() const;
    // The stream generation (SoundMessages.h) the stream's notices of its server's loss and of
    // lost samples carry: the engine sets it as a side opens, before the open.
    void SetMessageStream(std::uint32_t generation) { messageStream_.store(generation); }
    std::uint32_t MessageStream() const { return messageStream_.load(); }
    // Waits for the running stream's next cycle, no longer than a late cycle takes; false
    // when none came, and then at once until one comes. Not a verdict on the server (that is
    // the watchdog's): a window that waits for the stream's cycles need not wait for it.
    // GUI thread.
    bool NextCycleCame();

protected:
    bool OpenDirection(unsigned device, int direction, unsigned channels, unsigned firstChannel,
                       unsigned sampleRate, unsigned long format, unsigned* bufferFrames,
                       SoundStreamOptions* options) override;
    unsigned FindDevice(const std::string& name) override;
    unsigned ListedDeviceCount(unsigned) override { return static_cast<unsigned>(servers_.size()); }
    std::string UnlistedDeviceText(const std::string& name) override;

private:
    class Handler;
    SoundDeviceInfo ProbeServer(const std::string& name);
    void FreeStreamBuffers();
    // Notes the side left for later: its first channel, and the port whose latency it will
    // have when the server has that port. Its channels are checked when it opens.
    void PrepareOtherSide();
    // How long a late cycle of the stream may take on a loaded machine.
    int LateCycleMs() const;
    // Lets the client go: closed through its server, or given up without waiting when the
    // server does not answer. `streamUsesIt`: a stream is open on it, which hears of a server
    // that did not answer the close.
    void ReleaseClient(bool streamUsesIt = true);
    // Whether the held client can serve a stream on `server` now: its server, not ended, and
    // still calling it (a cycle within a late cycle's time). One that stands still is given up.
    bool HeldClientServes(const std::string& server);
    // Wires the client's ports from the stream's first channels.
    bool Wire(std::string& why);
    // Returns once no cycle that may have seen the stream's last state is still in the process
    // callback. Bounded.
    void WaitForProcessInFlight();
    // The held client's cycles stood still while no stream ran on it: the account hears that
    // its server does not answer, and the next open gives the client up. The idle watchdog's thread.
    void StallIdleClient();
    bool IdleClientDue();
    // Lets go of a held client whose server ended while no stream used it, on a thread of
    // its own: the library refuses every open until each client of a server gone is closed.
    void ReleaseGoneClients();
    void StopReleasingGoneClients();
    std::thread goneReleaser_;
    std::mutex goneMutex_;
    std::condition_variable goneWake_;
    bool goneStop_ = false;
    void LeaveServerAtExit();
    // The server did not answer a call of the stream in time: it counts as gone, as if it had
    // shut down, and the stream's window hears of it.
    void LoseUnansweringServer();
    // Marks the server gone, with `text` to say, unless its loss was already taken; true when
    // it was not. Any thread.
    bool TakeLoss(const std::string& text);
    // What the user reads of a server that does not answer, by its name.
    std::string UnansweringLossText();
    // The server is gone for the reason given (its own words): the stream's window hears of
    // it as of a loss. Any thread.
    void LoseServer(const char* reason);
    // The stream's cycles stood still for the watchdog's limit: lost as a server that does not
    // answer, its client to be given up rather than closed, and the account hears of it.
    // The watchdog's thread.
    void LoseStalledServer();
    // The running stream's cycles stopped while it was stopped or closed: the client is given
    // up without a call on the server, so the window goes on at once, and the watchdog judges
    // the server as for a running stream: lost when it does not answer the given-up client
    // by the end of its limit, else nothing is said.
    void LeaveSilentStream();
    // Watches the running stream's cycles from the first start on.
    void WatchCycles();
    // Whether the watchdog still looks for cycles: the stream runs, or a stream that went
    // silent as it stopped awaits its verdict.
    bool CyclesDue();
    std::vector<std::string> servers_;
    // The list may be read by the devices dialog's thread while the window waits.
    std::recursive_mutex listMutex_;
    std::unique_ptr<JackClient> client_;
    // Taken where the held client is made, let go or looked at off the stream's thread (the
    // devices dialog's probe); the process thread never takes it.
    std::recursive_mutex clientMutex_;
    // What the held client's ports are wired to: each side's first channel and port count
    // (-1: not wired).
    int wiredFirst_[2] = {-1, -1};
    int wiredPorts_[2] = {0, 0};
    // The held client's server told of its end while no stream used it.
    std::atomic<bool> clientGone_{false};
    // The held client's cycles stood still while no stream ran on it.
    std::atomic<bool> idleStalled_{false};
    // The held client is active: its cycles are due whether a stream runs or not.
    std::atomic<bool> clientActive_{false};
    std::unique_ptr<CCycleWatchdog> idleWatchdog_;
    // Cycles that entered and left the process callback.
    std::atomic<unsigned> processBegun_{0};
    std::atomic<unsigned> processEnded_{0};
    // When the client's last cycle came, on the steady clock.
    std::atomic<long long> lastCycleNs_{0};
    std::unique_ptr<Handler> handler_;
    std::string serverName_;
    std::string clientName_ = "kelvo";
    std::atomic<int> drainCounter_{0};
    std::atomic<bool> internalDrain_{false};
    std::atomic<bool> serverLost_{false};
    std::atomic<bool> lossUnshown_{false};
    std::atomic<bool> rateChanged_{false};
    // Set when the running stream's cycles stood still: its client is then given up, never
    // closed through the server.
    std::atomic<bool> stalled_{false};
    std::atomic<bool> lossTaken_{false};
    std::atomic<unsigned> cycles_{0}; // cycles the server ran for the stream's client
    // The server's cycles and lost frames on its frame clock; notices come from the client's
    // notification thread, cycles from its process thread.
    ServerCycleClock cycleClock_;
    // The physical port at each side's first channel whose latency is yet to be read.
    std::string latencyPort_[2];
    std::unique_ptr<CCycleWatchdog> watchdog_;
    // The text of the loss, written once by the thread that took it.
    char lostText_[256] = {};
    // The cycle count at which NextCycleCame last found no cycle coming; GUI thread.
    bool silenceSeen_ = false;
    unsigned silentAt_ = 0;
    // Set when a stream whose cycles stopped as it was stopped or closed awaits the verdict.
    std::atomic<bool> verdictPending_{false};
    std::atomic<std::uint32_t> messageStream_{0};
    // The generation of the stream left awaiting its verdict, taken as it was left: a stream
    // opened meanwhile has its own.
    std::atomic<std::uint32_t> leftStream_{0};
    // The generation of the stream the watchdog last found its cycles due for, which its
    // verdict concerns. The watchdog's thread only.
    std::uint32_t watchedStream_ = 0;
    // The server of the last stream opened, whether the stream still holds its client, and
    // whether the account was told that its cycles stand still (withdrawn when the client is
    // released: a given-up client's outstanding close then counts). Under accountMutex_.
    std::mutex accountMutex_;
    std::string watchedServer_;
    bool clientHeld_ = false;
    bool stallReported_ = false;
    void* drained_ = nullptr; // semaphore posted when the drain has played out
};

// The one stream object of the process.
CSoundAsio& GetSoundAsio();

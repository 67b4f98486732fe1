// tests/directivity/TurntableTestSupport.h — a turntable on 127.0.0.2 for the link and move
// tests, and a peer that answers with scripted bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "directivity/Et250Link.h"
#include "turntable/TurntableServer.h"

inline constexpr const char* kProgramAddress = "127.0.0.1";
inline constexpr const char* kTurntableAddress = "127.0.0.2";

// The simulator on a free port, and a link whose sleeps only advance the simulator's time.
struct SimulatedTurntable {
    SimulatedTurntable();
    int Open() { return link.Open(kProgramAddress, kTurntableAddress, port); }
    // The command frames the device got (identification and information requests left out).
    std::vector<std::vector<std::uint8_t>> CommandFrames() const;

    TurntableDevice device;
    TurntableServer server{device};
    CEt250Link link;
    int port = -1;
    std::vector<int> sleeps;
};

// While it lives, the link waits this long for each reply instead of the turntable's window:
// for tests that count on every request being answered and judge what the turntable got and
// said, not when. The simulated turntable and the scripted peer answer on a thread of this
// process, which a loaded machine may leave without a processor past the 200 ms window.
class RepliesAwaitedUnderLoad {
public:
    static constexpr int kWaitMs = 10000;
    RepliesAwaitedUnderLoad() : saved_(Et250ReplyWaitMs()) { SetEt250ReplyWaitMs(kWaitMs); }
    ~RepliesAwaitedUnderLoad() { SetEt250ReplyWaitMs(saved_); }
    RepliesAwaitedUnderLoad(const RepliesAwaitedUnderLoad&) = delete;
    RepliesAwaitedUnderLoad& operator=(const RepliesAwaitedUnderLoad&) = delete;

private:
    int saved_;
};

// Answers each request with the next scripted reply (an empty reply: silence).
class ScriptedPeer {
public:
    explicit ScriptedPeer(int port);
    ~ScriptedPeer();
    void Queue(const std::vector<std::uint8_t>& reply);

private:
    UdpSocket socket_;
    std::mutex mutex_;
    std::deque<std::vector<std::uint8_t>> replies_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::vector<std::uint8_t> BytesOf(const std::string& text);

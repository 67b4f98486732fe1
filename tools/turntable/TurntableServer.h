// tools/turntable/TurntableServer.h — puts a TurntableDevice on a UDP address and port.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/UdpSocket.h"
#include "turntable/TurntableDevice.h"

// Late replies come this long after the request: past the link's 200 ms wait.
inline constexpr int kTurntableLateReplyMs = 300;
// Foreign replies come from this address, on the same port.
inline constexpr const char* kTurntableForeignAddress = "127.0.0.3";

class TurntableServer {
public:
    explicit TurntableServer(TurntableDevice& device) : device_(device) {}
    ~TurntableServer() { Stop(); }

    // Binds `address`:`port`. `advanceWithClock` lets the device's time follow the wall
    // clock; otherwise the owner calls device.Advance().
    bool Bind(const std::string& address, int port, bool advanceWithClock);
    // Binds and answers on a thread of its own until Stop().
    bool Start(const std::string& address, int port, bool advanceWithClock);
    void Stop();

    // Answers on the calling thread until `stop` is set (the program's main loop).
    void Serve(const std::atomic<bool>& stop);

private:
    void Reply(const TurntableDevice::Bytes& reply, const std::string& toAddress, int toPort);

    TurntableDevice& device_;
    UdpSocket socket_;
    UdpSocket foreign_;
    int port_ = 0;
    bool advanceWithClock_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port that is free for UDP on both `first` and `second`, or -1.
int FindFreeUdpPort(const std::string& first, const std::string& second);

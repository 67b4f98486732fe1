// tools/turntable/TurntableServer.cpp — the receive loop of the simulated turntable.
#include "turntable/TurntableServer.h"

#include <chrono>

// Runs a UDP front for the device: each datagram received goes to Answer, and what comes back is
// sent to the datagram's sender. Start is Bind plus a thread running Serve; a caller can instead
// Bind and run Serve on its own thread. Faults of timing and source address are applied in Reply,
// after the device has made the content.
bool TurntableServer::Bind(const std::string& address, int port, bool advanceWithClock) {
    if (!socket_.Create() || !socket_.Bind(address, port))
        return false;
    // The port really bound, which differs from `port` when that is 0; foreign replies use the
    // same number.
    port_ = socket_.LocalPort();
    advanceWithClock_ = advanceWithClock;
    return true;
}

bool TurntableServer::Start(const std::string& address, int port, bool advanceWithClock) {
    if (!Bind(address, port, advanceWithClock))
        return false;
    stop_ = false;
    thread_ = std::thread([this] { Serve(stop_); });
    return true;
}

void TurntableServer::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, because the serving thread uses both sockets until its loop
    // ends.
    socket_.Close();
    foreign_.Close();
}

void TurntableServer::Serve(const std::atomic<bool>& stop) {
    if (!socket_.IsOpen())
        return;
    auto last = std::chrono::steady_clock::now();
    std::uint8_t request[1500];
    while (!stop) {
        std::string fromAddress;
        int fromPort = 0;
        const int length = socket_.Receive(request, sizeof request, 20, &fromAddress, &fromPort);
        // Time passes before the request is answered, and also on rounds without a request, so a
        // reply reflects the motion up to now.
        if (advanceWithClock_) {
            const auto now = std::chrono::steady_clock::now();
            device_.Advance(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
            last = now;
        }
        if (length <= 0)
            continue;
        Reply(device_.Answer(request, length), fromAddress, fromPort);
    }
}

void TurntableServer::Reply(const TurntableDevice::Bytes& reply, const std::string& toAddress, int toPort) {
    if (reply.empty())
        return;
    switch (device_.Fault()) {
    case TurntableFault::LateReply:
        // Sleeps in the receive loop itself: later requests wait meanwhile, and so does Stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(kTurntableLateReplyMs));
        break;
    case TurntableFault::ForeignReply:
        if (!foreign_.IsOpen() && (!foreign_.Create() || !foreign_.Bind(kTurntableForeignAddress, port_)))
            return;
        foreign_.SendTo(toAddress, toPort, reply.data(), reply.size());
        return;
    default:
        break;
    }
    socket_.SendTo(toAddress, toPort, reply.data(), reply.size());
}

int FindFreeUdpPort(const std::string& first, const std::string& second) {
    // Binding port 0 lets the system choose a port on `first`; if `second` has that number in use,
    // another is tried, up to 20 times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        UdpSocket probe;
        if (!probe.Create() || !probe.Bind(first, 0))
            return -1;
        const int port = probe.LocalPort();
        UdpSocket other;
        if (other.Create() && other.Bind(second, port))
            return port;
    }
    return -1;
}

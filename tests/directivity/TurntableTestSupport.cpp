// tests/directivity/TurntableTestSupport.cpp — the simulated and the scripted turntable.
#include "TurntableTestSupport.h"

#include <stdexcept>

SimulatedTurntable::SimulatedTurntable() {
    port = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
    // A negative port means none was found; Start is then not tried.
    if (port < 0 || !server.Start(kTurntableAddress, port, false))
        throw std::runtime_error("no free port for the simulated turntable");
    // Time passes only in the device, so long waits cost nothing. The function holds this object's
    // address, so the object must stay where it was built.
    link.SetSleepFunction([this](int milliseconds) {
        sleeps.push_back(milliseconds);
        device.Advance(milliseconds);
    });
}

std::vector<std::vector<std::uint8_t>> SimulatedTurntable::CommandFrames() const {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& request : device.Requests())
        if (request.size() == 4)
            frames.push_back(request);
    return frames;
}

ScriptedPeer::ScriptedPeer(int port) {
    // Bound before the thread starts, so a request sent right after construction waits in the
    // socket.
    if (!socket_.Create() || !socket_.Bind(kTurntableAddress, port))
        throw std::runtime_error("scripted peer cannot bind");
    thread_ = std::thread([this] {
        std::uint8_t request[1500];
        while (!stop_) {
            std::string from;
            int fromPort = 0;
            // The 20 ms limit lets the loop notice stop_ when no request comes.
            if (socket_.Receive(request, sizeof request, 20, &from, &fromPort) <= 0)
                continue;
            std::vector<std::uint8_t> reply;
            {
                std::lock_guard lock(mutex_);
                // The request is already taken, so a reply queued later answers the next one.
                if (replies_.empty())
                    continue;
                reply = replies_.front();
                replies_.pop_front();
            }
            if (!reply.empty())
                socket_.SendTo(from, fromPort, reply.data(), reply.size());
        }
    });
}

ScriptedPeer::~ScriptedPeer() {
    // Must come before join, which would otherwise wait for ever.
    stop_ = true;
    thread_.join();
}

void ScriptedPeer::Queue(const std::vector<std::uint8_t>& reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(reply);
}

std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// tools/TurntableSimulator.cpp — a turntable on the network for trying the program and for
// the series tests: it answers the link's frames from its own address.
//
//   TurntableSimulator [--address 127.0.0.2] [--port 6665] [--speed TENTHS_PER_SECOND]
//                      [--position TENTHS] [--fault none|silent|late|wrong|foreign|never-stops]
//                      [--log PATH]
//
// The program binds 127.0.0.1 and the simulator another loopback address, because both ends
// use the same port. --log appends every request, as hex bytes, one line each. It prints
// "ready" once bound and runs until SIGTERM or SIGINT.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "turntable/TurntableServer.h"

namespace {

std::atomic<bool> quit{false};

void OnSignal(int) { quit = true; }

bool ParseFault(const std::string& text, TurntableFault* fault) {
    const struct {
        const char* name;
        TurntableFault fault;
    } names[] = {{"none", TurntableFault::None},          {"silent", TurntableFault::NoReply},
                 {"late", TurntableFault::LateReply},     {"wrong", TurntableFault::WrongReply},
                 {"foreign", TurntableFault::ForeignReply}, {"never-stops", TurntableFault::NeverStops}};
    for (const auto& n : names)
        if (text == n.name) {
            *fault = n.fault;
            return true;
        }
    return false;
}

// Writes the requests that came since the last call.
void AppendLog(TurntableDevice& device, const std::string& path) {
    if (path.empty())
        return;
    const auto requests = device.Requests();
    if (requests.empty())
        return;
    device.ClearRequests();
    if (FILE* log = std::fopen(path.c_str(), "a")) {
        for (const auto& request : requests) {
            for (std::size_t i = 0; i < request.size(); ++i)
                std::fprintf(log, i ? " %02X" : "%02X", request[i]);
            std::fputc('\n', log);
        }
        std::fclose(log);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.2";
    std::string logPath;
    int port = 6665;
    TurntableDevice device;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--help") {
            std::puts("TurntableSimulator [--address A] [--port P] [--speed TENTHS_PER_SECOND] [--position TENTHS]\n"
                      "                   [--fault none|silent|late|wrong|foreign|never-stops] [--log PATH]");
            return 0;
        }
        if (!value) {
            std::fprintf(stderr, "%s needs a value\n", option.c_str());
            return 2;
        }
        ++i;
        TurntableFault fault = TurntableFault::None;
        if (option == "--address")
            address = value;
        else if (option == "--port")
            port = std::atoi(value);
        else if (option == "--speed")
            device.SetSpeed(std::atoi(value));
        else if (option == "--position")
            device.SetPosition(std::atoi(value));
        else if (option == "--log")
            logPath = value;
        else if (option == "--fault" && ParseFault(value, &fault))
            device.SetFault(fault);
        else {
            std::fprintf(stderr, "unknown option or value: %s %s\n", option.c_str(), value);
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    TurntableServer server(device);
    if (!server.Bind(address, port, true)) {
        std::fprintf(stderr, "cannot bind %s:%d\n", address.c_str(), port);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!quit) {
            AppendLog(device, logPath);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop = true;
    });
    server.Serve(stop);
    logger.join();
    AppendLog(device, logPath);
    return 0;
}

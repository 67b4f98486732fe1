// tests/audio/LoopbackPcm.h — an in-process PCM backend for deterministic engine tests:
// what the output device plays comes back, frame for frame, at the input device (the
// first channel of the output, on every input channel); without an open output the input
// reads a test-given source. Waits are bounded like a real device's.
#pragma once

#include "platform/PcmDevice.h"

#include <atomic>
#include <functional>

class LoopbackPcm : public PcmBackend {
public:
    int DeviceCount(bool) override { return 1; }
    std::string DeviceName(int, bool) override { return "loopback"; }
    int Query(int deviceNumber, bool capture, const PcmFormatSpec& format) override;
    std::unique_ptr<PcmDevice> CreateDevice() override;
    std::string ErrorText(int error) override;
    bool IsServerPlugin(int deviceNumber, bool capture, int& onlyRate) override;

    // Test controls.
    std::atomic<int> refusedRate{0};    // Query and Open fail with -EINVAL for this rate
    std::atomic<bool> failInputStart{false};
    std::atomic<bool> failOutputOpen{false}; // the output open fails with -EBUSY
    std::atomic<bool> failInputOpen{false};  // the input open fails with -EBUSY
    std::atomic<int> writeError{0};          // when not 0, output transfers fail with it
    std::atomic<int> readError{0};           // when not 0, input transfers fail with it
    std::atomic<int> closeError{0};          // when not 0, a close fails with it (the device goes anyway)
    std::atomic<bool> silentInput{false}; // the input never delivers a frame
    std::atomic<bool> stalled{false};     // neither direction moves a frame (a stopped server)
    // The next read or write reports an xrun (-EPIPE), which Recover clears.
    std::atomic<bool> xrunOnNextRead{false};
    std::atomic<bool> xrunOnNextWrite{false};
    std::atomic<int> recoverError{0}; // when not 0, Recover fails with it
    std::atomic<int> recoveries{0};   // Recover calls since the last Reset
    std::atomic<bool> failDrop{false};  // a device's Drop fails with -EIO
    std::function<float(long frame)> source; // the input's signal without an output
    // When above 0, the input (from the output or from `source`) delivers no faster than
    // this many times real time, so a test can act between periods however fast the
    // machine is.
    std::atomic<double> paceFactor{0.0};
    // The device as a sound server's plugin, which takes only `serverRate` when that is not 0.
    std::atomic<bool> serverPlugin{false};
    std::atomic<int> serverRate{0};
    std::atomic<int> linkResult{-ENOSYS}; // what a capture's LinkWith returns
    std::atomic<int> links{0};             // LinkWith calls since the last Reset
    std::atomic<int> openDevices{0}; // devices open now, of either direction (Reset leaves it)
    void Reset();
};

// tests/support/OneServerMachine.h — a machine for the device dialogs' tests: the wave device
// "default" each way and one sound server, of two channels each way, whose control panel
// cannot open.
#pragma once

#include "audio/AudioDevicesDlgModel.h"

#include <string>
#include <utility>
#include <vector>

class OneServerMachine : public AudioDeviceSource {
public:
    explicit OneServerMachine(std::string server) : server_(std::move(server)) {}

    std::vector<int> panels;  // the drivers whose control panel was asked for

    std::vector<std::string> WaveDeviceNames(bool) override { return {"default"}; }
    int DriverCount() override { return 1; }
    bool DriverName(int, std::string& name) override {
        name = server_;
        return true;
    }
    SoundDeviceInfo ProbeDriver(int) override {
        SoundDeviceInfo info;
        info.probed = true;
        info.inputChannels = info.outputChannels = 2;
        return info;
    }
    bool ShowDriverControlPanel(int driver, std::string& error) override {
        panels.push_back(driver);
        error = "Error opening control panel for " + server_ + ".";
        return false;
    }

private:
    std::string server_;
};

// tests/support/SlowListingMachine.h — a one-server machine for the device dialogs' tests whose
// server list waits until the test releases it, as a stopped server keeps the list waiting.
#pragma once

#include "support/OneServerMachine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

class SlowListingMachine : public OneServerMachine {
public:
    explicit SlowListingMachine(std::string server = "slow server") : OneServerMachine(std::move(server)) {}

    // Waits at most 2 s, so that a dialog that waited on it still ends.
    int DriverCount() override {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(2), [this] { return release_; });
        answered = true;
        return OneServerMachine::DriverCount();
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    // Set once the server list was given, on the thread that asked for it.
    std::atomic<bool> answered{false};

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

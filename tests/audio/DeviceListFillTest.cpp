// The devices dialog's questions to the machine on a worker: a start returns while the machine
// is still asked, the answer equals the synchronous fill, a newer choice drops an older one's
// answer, and an owner that is gone is never reached.
#include "audio/DeviceListFill.h"
#include "core/SettingsRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits until `done` holds, at most `limit`.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A machine with two servers whose server list or probes wait while held, as a stopped server
// keeps them waiting; it logs every question in the order asked and how many ran at once.
class HeldMachine : public AudioDeviceSource {
public:
    std::vector<std::string> WaveDeviceNames(bool capture) override {
        Log(capture ? "wave in" : "wave out");
        return capture ? std::vector<std::string>{"in A", "in B", "in C"} : std::vector<std::string>{"out A"};
    }
    int DriverCount() override {
        Asking asking(*this, "list", holdListing);
        return 2;
    }
    bool DriverName(int driver, std::string& name) override {
        if (driver < 0 || driver > 1)
            return false;
        name = driver == 0 ? "server one" : "server two";
        return true;
    }
    SoundDeviceInfo ProbeDriver(int driver) override {
        Asking asking(*this, "probe " + std::to_string(driver), holdProbes);
        SoundDeviceInfo info;
        info.probed = true;
        info.inputChannels = info.outputChannels = driver == 0 ? 2 : 6;
        return info;
    }
    bool ShowDriverControlPanel(int driver, std::string& error) override {
        Asking asking(*this, "panel " + std::to_string(driver), false);
        error = "no panel for " + std::to_string(driver);
        return false;
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // True once a held question waits.
    bool WaitsHeld() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_ > 0;
    }
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }
    int MostAtOnce() const { return mostAtOnce_; }

    std::atomic<bool> holdListing{false};
    std::atomic<bool> holdProbes{false};

private:
    // One question: logged, counted while it runs, and held until released when `hold`.
    class Asking {
    public:
        Asking(HeldMachine& m, const std::string& what, bool hold) : m_(m) {
            const int now = ++m_.atOnce_;
            for (int most = m_.mostAtOnce_; now > most && !m_.mostAtOnce_.compare_exchange_weak(most, now);) {
            }
            m_.Log(what);
            if (!hold)
                return;
            std::unique_lock<std::mutex> lock(m_.mutex_);
            ++m_.waiting_;
            m_.changed_.wait(lock, [this] { return !m_.held_; });
            --m_.waiting_;
        }
        ~Asking() { --m_.atOnce_; }

    private:
        HeldMachine& m_;
    };

    void Log(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(what);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = true;
    int waiting_ = 0;
    std::vector<std::string> asked_;
    std::atomic<int> atOnce_{0};
    std::atomic<int> mostAtOnce_{0};
};

// The owner's thread: what the fill posts waits here until the test runs it.
class OwnerQueue {
public:
    DeviceListFill::Post Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    std::size_t Posted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return tasks_.size() + run_;
    }
    // Runs what was posted so far, as the window thread's event loop would.
    void Run() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
            run_ += tasks.size();
        }
        for (auto& task : tasks)
            task();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::size_t run_ = 0;
};

struct ListsShown {
    std::vector<std::string> drivers, inputs, outputs;
    int driver, input, output;
    bool known;
    bool operator==(const ListsShown&) const = default;
};
ListsShown Shown(const AudioDevicesModel& m) {
    return {m.Drivers(), m.Inputs(), m.Outputs(), m.Driver(), m.Input(), m.Output(), m.DeviceListsKnown()};
}

class DeviceListFillTest : public ::testing::Test {
protected:
    // Every worker of the test ended: nothing is left to touch its machine or owner.
    void TearDown() override {
        machine.Release();
        EXPECT_TRUE(Eventually([] { return DeviceListFill::RunningWorkers() == 0; }));
    }

    HeldMachine machine;
    OwnerQueue owner;
};

}  // namespace

TEST_F(DeviceListFillTest, StartReturnsWhileTheMachineIsAskedAndTheAnswerIsTheSynchronousFill) {
    struct Case { const char* label; int driverType; const char* serverName; int inputOffset; };
    const Case cases[] = {
        {"sound card devices", 0, "", 0},
        {"a listed server by name", 2, "server two", 2},
        {"a server not running", 1, "studio", 2},
    };
    for (const Case& c : cases) {
        HeldMachine held;
        held.holdListing = true;
        DeviceSettings settings;
        settings.DeviceDriverType = c.driverType;
        settings.AsioDeviceName = c.serverName;
        settings.AsioInpOffset = c.inputOffset;
        settings.InpDeviceNum = 2;
        AudioDevicesModel shown(settings);
        OwnerQueue queue;
        int answers = 0;
        {
            DeviceListFill fill(held, queue.Poster());
            fill.StartInit(shown, [&](const AudioDevicesModel& answered) {
                ++answers;
                shown.TakeDeviceLists(answered);
            });
            shown.ShowLooking();
            // Back from the start with the worker still held inside the machine's server list.
            ASSERT_TRUE(Eventually([&] { return held.WaitsHeld(); })) << c.label;
            EXPECT_FALSE(shown.DeviceListsKnown()) << c.label;
            EXPECT_EQ(queue.Posted(), 0u) << c.label;
            held.Release();
            ASSERT_TRUE(Eventually([&] { return queue.Posted() == 1; })) << c.label;
            queue.Run();
        }
        EXPECT_EQ(answers, 1) << c.label;
        HeldMachine answering;
        answering.Release();
        AudioDevicesModel synchronous(settings);
        synchronous.InitDialog(answering);
        EXPECT_EQ(Shown(shown), Shown(synchronous)) << c.label;
        EXPECT_TRUE(shown.DeviceListsKnown()) << c.label;
        ASSERT_TRUE(Eventually([] { return DeviceListFill::RunningWorkers() == 0; })) << c.label;
    }
}

TEST_F(DeviceListFillTest, ADriverChosenTwiceWhileAskedHandsOverOnlyTheLastChoice) {
    AudioDevicesModel shown{DeviceSettings()};
    {
        HeldMachine answering;
        answering.Release();
        shown.InitDialog(answering);
    }
    machine.holdProbes = true;
    std::vector<ListsShown> answers;
    auto take = [&](const AudioDevicesModel& answered) {
        answers.push_back(Shown(answered));
        shown.TakeDeviceLists(answered);
    };
    DeviceListFill fill(machine, owner.Poster());
    // Server two (probed as the machine's second server) holds the worker; server one then
    // waits its turn and is replaced by the sound card devices.
    fill.StartSelect(shown, 2, take);
    shown.ShowLookingForDriver(2);
    ASSERT_TRUE(Eventually([&] { return machine.WaitsHeld(); }));
    fill.StartSelect(shown, 1, take);
    shown.ShowLookingForDriver(1);
    fill.StartSelect(shown, 0, take);
    shown.ShowLookingForDriver(0);
    machine.Release();
    // Once the worker ended, the held answer was dropped, not posted late.
    ASSERT_TRUE(Eventually([] { return DeviceListFill::RunningWorkers() == 0; }));
    EXPECT_EQ(owner.Posted(), 1u);
    owner.Run();

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].driver, 0);
    EXPECT_EQ(answers[0].inputs, (std::vector<std::string>{"in A", "in B", "in C"}));
    EXPECT_EQ(Shown(shown), answers[0]);
    // Server one was never asked for, and no two questions ran at once.
    const std::vector<std::string> asked = machine.Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "probe 0"), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "probe 1"), 1);
    EXPECT_EQ(machine.MostAtOnce(), 1);
}

TEST_F(DeviceListFillTest, AnAnswerForAnOwnerThatIsGoneNeverReachesIt) {
    struct Case { const char* label; bool goneWhileAsked; };
    for (Case c : {Case{"gone while the machine is asked", true}, Case{"gone with the answer posted", false}}) {
        HeldMachine held;
        held.holdListing = c.goneWhileAsked;
        if (!c.goneWhileAsked)
            held.Release();
        OwnerQueue queue;
        bool touched = false;
        auto fill = std::make_unique<DeviceListFill>(held, queue.Poster());
        fill->StartInit(AudioDevicesModel{DeviceSettings()}, [&](const AudioDevicesModel&) { touched = true; });
        fill->StartControlPanel(0, [&](bool, const std::string&) { touched = true; });
        if (c.goneWhileAsked)
            ASSERT_TRUE(Eventually([&] { return held.WaitsHeld(); })) << c.label;
        else
            ASSERT_TRUE(Eventually([&] { return queue.Posted() == 2; })) << c.label;
        // The owner goes without waiting on the held machine (this thread alone releases it).
        fill.reset();
        held.Release();
        ASSERT_TRUE(Eventually([] { return DeviceListFill::RunningWorkers() == 0; })) << c.label;
        queue.Run();
        EXPECT_FALSE(touched) << c.label;
        if (c.goneWhileAsked) {
            EXPECT_EQ(queue.Posted(), 0u) << c.label;
            // The question waiting behind the held one was never asked.
            const std::vector<std::string> asked = held.Asked();
            EXPECT_EQ(std::count(asked.begin(), asked.end(), "panel 0"), 0) << c.label;
        }
    }
}

TEST_F(DeviceListFillTest, ControlPanelTakesItsTurnAndANewerFillDoesNotDropIt) {
    AudioDevicesModel shown{DeviceSettings()};
    std::vector<std::string> handedOver;
    machine.holdListing = true;
    DeviceListFill fill(machine, owner.Poster());
    fill.StartInit(shown, [&](const AudioDevicesModel&) { handedOver.push_back("init"); });
    ASSERT_TRUE(Eventually([&] { return machine.WaitsHeld(); }));
    fill.StartControlPanel(1, [&](bool opened, const std::string& error) {
        handedOver.push_back(opened ? "panel opened" : error);
    });
    {
        HeldMachine answering;
        answering.Release();
        shown.InitDialog(answering);
    }
    fill.StartSelect(shown, 2, [&](const AudioDevicesModel& answered) {
        handedOver.push_back("select " + std::to_string(answered.Driver()));
    });
    machine.Release();
    ASSERT_TRUE(Eventually([] { return DeviceListFill::RunningWorkers() == 0; }));
    owner.Run();
    EXPECT_EQ(handedOver, (std::vector<std::string>{"no panel for 1", "select 2"}));
    EXPECT_EQ(machine.Asked(), (std::vector<std::string>{"list", "wave out", "wave in", "panel 1", "probe 1"}));
}

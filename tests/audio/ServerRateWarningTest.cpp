// tests/audio/ServerRateWarningTest.cpp — a device that is a sound server's plugin may
// convert the measurement's rate: the wave layer says so once per device and rate, before
// the device opens, naming the server's rate where it knows it, and the run goes on; a
// server that runs at the measurement's rate, and a card, say nothing. A device is judged
// once in a program run, its server asked at each run.
#include "KeptLayerBuffers.h"
#include "LoopbackPcm.h"
#include "audio/WaveLayer.h"
#include "platform/UserMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The loopback device under a name of the test's, whose server can be asked its rate where
// the test says so; it counts the judgements, each of which opens a real device.
class JudgedLoopback : public LoopbackPcm {
public:
    std::string DeviceName(int, bool) override { return name; }
    bool IsServerPlugin(int deviceNumber, bool capture, int& onlyRate) override
    {
        ++judgements;
        return LoopbackPcm::IsServerPlugin(deviceNumber, capture, onlyRate);
    }
    ServerPluginJudgement JudgeServerPlugin(int deviceNumber, bool capture) override
    {
        if (unopenable > 0) {
            --unopenable;
            ++judgements;
            ServerPluginJudgement none;
            none.made = false;
            return none;
        }
        ServerPluginJudgement judgement = LoopbackPcm::JudgeServerPlugin(deviceNumber, capture);
        if (serverAnswers) judgement.serverRate = [this] { return serverSays; };
        return judgement;
    }
    std::string name = "loopback";
    bool serverAnswers = false; // the server can be asked its rate, and says `serverSays`
    int serverSays = 0;         // 0: it cannot be reached
    int unopenable = 0;         // the next judgements find the device that cannot be opened
    int judgements = 0;
};

JudgedLoopback loopback;

// Plays silence, and takes what is recorded without looking at it.
int Silence(void* data, int bytes, int, int)
{
    std::memset(data, 0, bytes);
    return 1;
}

// Records each message with its kind and whether a device of the layer was open when it
// was shown.
class Messages : public UserMessageSink {
public:
    struct Shown {
        std::string text;
        MessageKind kind;
        bool deviceOpen;
    };
    Messages() { previous_ = SetUserMessageSink(this); }
    ~Messages() override { SetUserMessageSink(previous_); }
    void Show(const std::string& text, MessageKind kind) override
    {
        shown.push_back({text, kind, WdmIsPlayOpen() != 0 || WdmIsRecordOpen() != 0});
    }
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
    std::vector<Shown> shown;

private:
    UserMessageSink* previous_ = nullptr;
};

std::string Warning(const std::string& device, int rate, const std::string& serverRate)
{
    return "The device \"" + device + "\" is a sound server's plugin: it may convert the sample rate, "
           "which alters the measurement. Set the server to " + std::to_string(rate) +
           " Hz, or measure at the server's rate" + serverRate + ".";
}

bool Runs(long long (*position)())
{
    for (int i = 0; i < 2500 && position() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return position() > 0;
}

class ServerRateWarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback.Reset();
        loopback.source = [](long) { return 0.0f; };
        WdmSetBackend(&loopback);
        WdmSetBufferFrames(512);
        WdmSetBufferCount(4);
    }
    void TearDown() override
    {
        WdmClosePlay();
        WdmCloseRecord();
        loopback.Reset();
        WdmSetBackend(nullptr);
    }
    const KeptLayerBuffers keptBuffers;
};

// The layer remembers what it said and what it judged for the whole program run, so each
// case has a device of its own.
TEST_F(ServerRateWarningTest, APluginIsSaidOnceBeforeTheRunUnlessItsServerRunsAtTheRateAndACardNever)
{
    struct Open {
        int rate;
        int serverSays; // what the server says of its rate at this open, where it is asked
    };
    struct Case {
        const char* name;
        bool capture;
        bool plugin;
        int onlyRate;            // the one rate the device takes (0 none)
        bool serverAnswers;      // the server can be asked its rate
        std::vector<Open> opens; // the runs, one after the other
        std::vector<std::string> said;
        int unopenable = 0; // the first judgements cannot open the device
    };
    const Case cases[] = {
        {"plugin, output, rate unknown: once per rate", false, true, 0, false,
         {{44100, 0}, {44100, 0}, {22050, 0}, {44100, 0}},
         {Warning("plugin, output, rate unknown: once per rate", 44100, ""),
          Warning("plugin, output, rate unknown: once per rate", 22050, "")}},
        {"plugin, input", true, true, 0, false, {{11025, 0}, {11025, 0}}, {Warning("plugin, input", 11025, "")}},
        {"plugin that takes one rate", false, true, 48000, false, {{32000, 0}},
         {Warning("plugin that takes one rate", 32000, " (48000 Hz)")}},
        {"plugin at the one rate it takes", true, true, 96000, false, {{96000, 0}}, {}},
        {"card", false, false, 0, false, {{8000, 0}, {16000, 0}}, {}},
        {"server at the measurement's rate", false, true, 0, true, {{48000, 48000}, {48000, 48000}}, {}},
        {"server at another rate, input", true, true, 0, true, {{44100, 48000}, {44100, 48000}},
         {Warning("server at another rate, input", 44100, " (48000 Hz)")}},
        // A server set to another rate between two runs is seen at the next one.
        {"server set to another rate between runs", false, true, 0, true, {{48000, 48000}, {48000, 44100}},
         {Warning("server set to another rate between runs", 48000, " (44100 Hz)")}},
        // The plugin's one rate is what it takes from the program, not what its server runs at.
        {"server's word over its plugin's one rate", false, true, 48000, true, {{48000, 44100}},
         {Warning("server's word over its plugin's one rate", 48000, " (44100 Hz)")}},
        {"server that cannot be reached", true, true, 0, true, {{22050, 0}},
         {Warning("server that cannot be reached", 22050, "")}},
        {"server that cannot be reached, plugin that takes one rate", false, true, 32000, true, {{32000, 0}}, {}},
        // Its server not started yet, say: judged again at the next open.
        {"plugin that could not be opened to be judged at first", false, true, 0, false, {{8000, 0}, {8000, 0}},
         {Warning("plugin that could not be opened to be judged at first", 8000, "")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback.name = c.name;
        loopback.serverPlugin = c.plugin;
        loopback.serverRate = c.onlyRate;
        loopback.serverAnswers = c.serverAnswers;
        loopback.unopenable = c.unopenable;
        loopback.judgements = 0;
        Messages messages;
        for (const Open& open : c.opens) {
            const int rate = open.rate;
            loopback.serverSays = open.serverSays;
            if (c.capture) {
                ASSERT_EQ(WdmOpenRecord(2, 2, rate, Silence, 0), 0) << rate;
                ASSERT_EQ(WdmStartRecord(), 1) << rate;
                EXPECT_TRUE(Runs(WdmGetRecordPosition)) << rate;
                WdmCloseRecord();
            } else {
                ASSERT_EQ(WdmOpenPlay(2, 2, rate, Silence, 0), 0) << rate;
                ASSERT_EQ(WdmStartPlay(), 0) << rate;
                EXPECT_TRUE(Runs(WdmGetPlayPosition)) << rate;
                WdmClosePlay();
            }
        }
        std::vector<std::string> said;
        for (const Messages::Shown& m : messages.shown) {
            said.push_back(m.text);
            EXPECT_EQ(m.kind, MessageKind::Warning) << m.text;
            EXPECT_FALSE(m.deviceOpen) << "said only once the device was open: " << m.text;
        }
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(loopback.judgements, 1 + c.unopenable) << "the device was opened to be judged more often than needed";
    }
}

} // namespace

// tests/audio/ServerRateWarningTest.cpp — a device that is a sound server's plugin may
// convert the measurement's rate: the wave layer says so once per device and rate, before
// the device opens, and the run goes on; a card says nothing.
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

LoopbackPcm loopback;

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

std::string Warning(int rate, const std::string& serverRate)
{
    return "The device \"loopback\" is a sound server's plugin: it may convert the sample rate, "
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
};

// The layer remembers what it said for the whole program run, so each case takes rates no
// other case uses.
TEST_F(ServerRateWarningTest, APluginIsSaidOnceBeforeTheRunAndACardNever)
{
    struct Case {
        const char* name;
        bool capture;
        bool plugin;
        int serverRate;             // what the device says of the server's rate (0 nothing)
        std::vector<int> openRates; // the runs, one after the other
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"plugin, output, rate unknown: once per rate", false, true, 0, {44100, 44100, 22050, 44100},
         {Warning(44100, ""), Warning(22050, "")}},
        {"plugin, input", true, true, 0, {11025, 11025}, {Warning(11025, "")}},
        {"plugin that names its rate", false, true, 48000, {32000}, {Warning(32000, " (48000 Hz)")}},
        {"plugin at the one rate it takes", true, true, 96000, {96000}, {}},
        {"card", false, false, 0, {8000, 16000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback.serverPlugin = c.plugin;
        loopback.serverRate = c.serverRate;
        Messages messages;
        for (int rate : c.openRates) {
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
    }
}

} // namespace

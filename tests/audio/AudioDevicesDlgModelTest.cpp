// The audio devices dialog without windows: its lists against a stand-in machine, the range
// checks, what OK writes back, and the stored device choice at start-up (the real machine's
// sound server and ALSA devices: AudioDevicesJackTest.cpp).
#include "audio/AudioDevicesDlgModel.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/SettingsRecords.h"

#include "EngineDeviceChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

// A machine with given devices and drivers.
class FakeSource : public AudioDeviceSource {
public:
    // Three inputs against two outputs, so a model that mixed up capture and playback would show
    // lists of the wrong length. Index 2 is a valid choice for input alone.
    std::vector<std::string> inputs{"in A", "in B", "in C"};
    std::vector<std::string> outputs{"out A", "out B"};
    // Positions here are driver numbers counted from 0. The dialog puts its ALSA entry first, so
    // driver n stands at entry n + 1: "server two" is driver 1 and entry 2.
    std::vector<std::string> drivers{"server one", "server two"};
    int readableDrivers = 100;     // names after this many cannot be read
    // A probe can fail in two ways, by throwing or by returning an info whose probed flag is
    // false, and the model has to end up with the same "Not detected" lists for both.
    bool probeThrows = false;
    bool probeFails = false;
    bool probeNotAnswering = false;  // a failed probe's server did not answer
    std::string probeHeldBy;         // a failed probe waited on this other server
    std::map<std::string, JackClient::ServerState> states;  // servers the account knows
    unsigned outputChannels = 2, inputChannels = 2;
    // The driver numbers asked for, in order. Tests that loop over cases clear it first, so that
    // each case sees its own probes alone.
    std::vector<int> probed;

    std::vector<std::string> WaveDeviceNames(bool capture) override { return capture ? inputs : outputs; }
    int DriverCount() override { return static_cast<int>(drivers.size()); }
    // A refused name leaves the caller's string untouched. The limit is tested before the lookup;
    // with the default limit of 100 a driver number past the list reaches at(), which throws, so a
    // model that reads beyond DriverCount fails its test instead of getting an empty name.
    bool DriverName(int driver, std::string& name) override {
        if (driver >= readableDrivers)
            return false;
        name = drivers.at(static_cast<std::size_t>(driver));
        return true;
    }
    SoundDeviceInfo ProbeDriver(int driver) override {
        // Recorded before the throw, so a probe that fails by exception still counts as asked.
        probed.push_back(driver);
        if (probeThrows)
            throw CSoundErrorEx("no server", CSoundErrorEx::kDriverError);
        SoundDeviceInfo info;
        info.probed = !probeFails;
        if (probeFails) {
            info.notAnswering = probeNotAnswering;
            info.heldBy = probeHeldBy;
        }
        // The channel counts are filled in for a failed probe as well. A model that ignored the
        // probed flag would then list "1 / 2" for the default two channels where the tests expect
        // "Not detected".
        info.outputChannels = outputChannels;
        info.inputChannels = inputChannels;
        return info;
    }
    bool ShowDriverControlPanel(int, std::string& error) override {
        error = "no panel";
        return false;
    }
    // A name that was never put into the map counts as Absent, so a test that sets no states gets
    // "(not running)" for a stored server that is not in the driver list.
    JackClient::ServerState ServerState(const std::string& name) override {
        auto found = states.find(name);
        return found == states.end() ? JackClient::ServerState::Absent : found->second;
    }
};

class AudioDevicesModelTest : public EngineDeviceChoiceTest {
protected:
    // Built anew for each test but shared by the cases inside one, so a loop that changes a field
    // has to set it again for every case.
    FakeSource machine;
};

}  // namespace

// An odd channel count is rounded up: 3 channels give two items, and the second, "3 / 4", stands
// for channel 3 alone. No channels give an empty list, not a placeholder; the wording for a failed
// probe comes from the model.
TEST(AudioDevicesLists, ChannelPairs) {
    struct Case { unsigned channels; std::vector<std::string> items; };
    const Case cases[] = {
        {0, {}}, {1, {"1 / 2"}}, {2, {"1 / 2"}}, {3, {"1 / 2", "3 / 4"}}, {8, {"1 / 2", "3 / 4", "5 / 6", "7 / 8"}}};
    for (const Case& c : cases)
        EXPECT_EQ(ChannelPairItems(c.channels), c.items) << c.channels;
}

// The list index is what the dialog works with and what OK stores, so the order and number of
// items are fixed. Transient times rise from 0 to 2400 ms over nine items, which makes 8 the
// highest index.
TEST(AudioDevicesLists, FixedItems) {
    EXPECT_EQ(WaveFormatItems(), (std::vector<std::string>{"16-bit", "24-bit", "32-bit", "Float"}));
    const std::vector<std::string> times = TransientTimeItems();
    ASSERT_EQ(times.size(), 9u);
    EXPECT_EQ(times.front(), "0 ms");
    EXPECT_EQ(times[1], "300 ms");
    EXPECT_EQ(times.back(), "2400 ms");
}

// The list holds the ALSA entry plus the names read before the first failure, and a stored number
// outside it selects entry 0. With one readable name there are two entries: stored 1 selects
// "server one", while stored 2 is not below 2 and falls back to ALSA. A negative number falls back
// too.
TEST_F(AudioDevicesModelTest, DriverListEndsAtTheFirstUnreadableNameAndSelectsTheStoredDriver) {
    struct Case { int readable; int storedDriver; std::size_t listed; int selected; };
    for (Case c : {Case{100, 2, 3, 2}, Case{100, 3, 3, 0}, Case{1, 2, 2, 0}, Case{1, 1, 2, 1}, Case{0, 0, 1, 0},
                   Case{100, -4, 3, 0}}) {
        machine.readableDrivers = c.readable;
        DeviceSettings settings;
        settings.DeviceDriverType = c.storedDriver;
        AudioDevicesModel model(settings);
        model.FillDriverList(machine);
        EXPECT_EQ(model.Drivers().size(), c.listed) << c.readable << " " << c.storedDriver;
        EXPECT_EQ(model.Drivers().front(), "ALSA - sound card devices");
        EXPECT_EQ(model.Driver(), c.selected) << c.readable << " " << c.storedDriver;
    }
}

TEST_F(AudioDevicesModelTest, WaveDeviceSelectionsFollowTheStoredNumbers) {
    struct Case { int stored; int present; int selected; };
    // A number not below the count becomes 1 when devices exist, else 0; a negative one too.
    for (Case c : {Case{0, 3, 0}, Case{2, 3, 2}, Case{5, 2, 1}, Case{1, 1, 1}, Case{3, 0, 0}, Case{-2, 3, 1}}) {
        // Both directions get the same count and the same stored number, so one expected selection
        // serves for both. With 5 stored and two devices present the selection is 1; with 3 stored
        // and none present it is 0.
        machine.inputs.assign(static_cast<std::size_t>(c.present), "in");
        machine.outputs.assign(static_cast<std::size_t>(c.present), "out");
        DeviceSettings settings;
        settings.InpDeviceNum = c.stored;
        settings.OutDeviceNum = c.stored;
        AudioDevicesModel model(settings);
        model.InitDialog(machine);
        EXPECT_EQ(model.Input(), c.selected) << c.stored << " of " << c.present;
        EXPECT_EQ(model.Output(), c.selected) << c.stored << " of " << c.present;
        EXPECT_EQ(model.Inputs().size(), static_cast<std::size_t>(c.present));
        EXPECT_TRUE(model.WaveFormatEnabled());
    }
}

// A stored channel offset becomes a list index by halving: offset 6 selects item 3, and the odd
// offset 5 selects item 2. The index has to be below half the channel count rounded down, although
// the list itself rounds up. With 3 outputs, offset 2 gives index 1, which is not below 1, so item
// 0 is selected even though "3 / 4" is listed.
TEST_F(AudioDevicesModelTest, StreamDriverListsChannelPairsOrNotDetected) {
    struct Case {
        bool throws, fails;
        unsigned outs, ins;
        int outOffset, inOffset;
        std::vector<std::string> outputs, inputs;
        int outSel, inSel;
    };
    // A failed probe leaves one placeholder item in each list, with index 0 selected whatever
    // offset was stored.
    const std::vector<std::string> none{"Not detected"};
    const Case cases[] = {
        {false, false, 3, 4, 2, 2, {"1 / 2", "3 / 4"}, {"1 / 2", "3 / 4"}, 0, 1}, // 2 is not below 3 / 2
        {false, false, 8, 8, 6, 5, {"1 / 2", "3 / 4", "5 / 6", "7 / 8"}, {"1 / 2", "3 / 4", "5 / 6", "7 / 8"}, 3, 2},
        {false, false, 4, 4, 4, -2, {"1 / 2", "3 / 4"}, {"1 / 2", "3 / 4"}, 0, 0},
        {true, false, 2, 2, 0, 0, none, none, 0, 0},
        {false, true, 2, 2, 2, 2, none, none, 0, 0},
    };
    for (const Case& c : cases) {
        machine.probeThrows = c.throws;
        machine.probeFails = c.fails;
        machine.outputChannels = c.outs;
        machine.inputChannels = c.ins;
        machine.probed.clear();
        DeviceSettings settings;
        settings.DeviceDriverType = 2;
        settings.AsioOutOffset = c.outOffset;
        settings.AsioInpOffset = c.inOffset;
        AudioDevicesModel model(settings);
        model.InitDialog(machine);
        const std::string label = std::to_string(c.outs) + "/" + std::to_string(c.ins) + (c.throws ? " throws" : "") +
                                  (c.fails ? " unprobed" : "");
        // Comparing the whole vector also proves that the driver is asked once and that no other
        // server is touched while the dialog opens.
        EXPECT_EQ(machine.probed, std::vector<int>{1}) << label; // driver 2 is the second server
        EXPECT_EQ(model.Outputs(), c.outputs) << label;
        EXPECT_EQ(model.Inputs(), c.inputs) << label;
        EXPECT_EQ(model.Output(), c.outSel) << label;
        EXPECT_EQ(model.Input(), c.inSel) << label;
        // The sample format is a choice for the wave devices, so it is disabled for a server even
        // when the probe failed.
        EXPECT_FALSE(model.WaveFormatEnabled()) << label;
    }
}

// The dialog opens on a server and is then switched to the sound card, so every device value OK
// writes has to come from the new choice and not from what was loaded.
TEST_F(AudioDevicesModelTest, OkWritesTheWaveDeviceChoice) {
    DeviceSettings settings;
    settings.DeviceDriverType = 1;
    settings.AsioDeviceNum = 0;
    settings.PcmFormat = 3;
    GeneratorSettings generator;
    AudioDevicesModel model(settings);
    model.InitDialog(machine);
    // The driver has to be selected before the input and output, because selecting it refills both
    // lists and the indexes set afterwards refer to the new ones.
    model.SelectDriver(machine, 0);
    EXPECT_TRUE(model.WaveFormatEnabled());
    EXPECT_EQ(model.Inputs(), machine.inputs);
    EXPECT_EQ(model.Outputs(), machine.outputs);
    model.SetInput(2);
    model.SetOutput(1);
    model.SetWaveFormat(3);
    model.SetTransientIndex(8);
    // Only the left full scale and the difference in dB are entered. OK derives the right full
    // scale as left / 10^(difference / 20), here 1000 / 1.9999, about 500 mV.
    model.Value(&CalibrationRecord::LineInFSmV) = 1000;
    model.Value(&CalibrationRecord::LRdiffdB) = 6.02f;
    model.Value(&CalibrationRecord::MicSens) = 12.5f;
    model.SetUseMic(true);
    model.SetMicChannel(1);
    // A null message pointer is accepted when just the result matters; 0 means that every value is
    // in range. The check comes before Apply, as OK must not store refused values.
    ASSERT_EQ(model.CheckRanges(nullptr), 0);
    model.Apply(&settings, &generator);

    EXPECT_EQ(settings.DeviceDriverType, 0);
    EXPECT_EQ(settings.InpDeviceNum, 2);
    EXPECT_EQ(settings.OutDeviceNum, 1);
    // Apply does more than fill the records: it also hands the choice to the engine, whose state
    // is shared by the whole process and is read back here.
    EXPECT_EQ(SoundGetDriverType(), 0);
    EXPECT_EQ(WdmGetInputDevice(), 2);
    EXPECT_EQ(WdmGetOutputDevice(), 1);
    // The list index and the stored format are different numbers: index 3, "Float", is stored as
    // 5. The generator's record gets the same value, so the two stay in step.
    EXPECT_EQ(settings.PcmFormat, 5);
    EXPECT_EQ(generator.BytesPerSample, 5);
    EXPECT_EQ(settings.ADDAtransientsIdx, 8);
    EXPECT_EQ(settings.MicSens, 12.5f);
    EXPECT_EQ(settings.UseMic, 1);
    EXPECT_EQ(settings.MicChannel, 1);
    // 6.02 dB is a factor of two in voltage.
    EXPECT_NEAR(settings.RightLineInFSmV, 500.0f, 0.1f);
}

// The way back from lists to record: six outputs make three pairs, and pair index 2 is stored as
// channel offset 4; input pair 1 becomes offset 2. Entry 2 is stored as driver type 2 and as
// server number 1, since the ALSA entry is not counted there.
TEST_F(AudioDevicesModelTest, OkWritesTheStreamDriverChoiceAndTheFormatShown) {
    machine.outputChannels = 6;
    machine.inputChannels = 4;
    DeviceSettings settings;
    settings.PcmFormat = 4;
    AudioDevicesModel model(settings);
    model.InitDialog(machine);
    model.SelectDriver(machine, 2);
    EXPECT_FALSE(model.WaveFormatEnabled());
    model.SetOutput(2);
    model.SetInput(1);
    // A null generator record is allowed and is simply not written.
    model.Apply(&settings, nullptr);
    EXPECT_EQ(settings.DeviceDriverType, 2);
    EXPECT_EQ(settings.AsioDeviceNum, 1);
    EXPECT_EQ(settings.AsioOutOffset, 4);
    EXPECT_EQ(settings.AsioInpOffset, 2);
    EXPECT_EQ(settings.PcmFormat, 4); // stored although the combo is disabled
    // The engine knows two kinds of driver, 0 for the wave devices and 1 for a sound server. Which
    // server it is does not show in this number, unlike in the record, where the type is 2.
    EXPECT_EQ(SoundGetDriverType(), 1);
}

// A stored name outranks the stored number. If the name is found, its present place is selected
// and OK updates type and number to match. If it is not found, an extra entry is added at the end
// for it, and OK leaves the stored type, number and offsets alone instead of writing that entry's
// position.
TEST_F(AudioDevicesModelTest, StoredServerIsListedAndKeptByOkWhetherOrNotItRuns) {
    struct Case {
        const char* label;
        int storedType, storedNum;
        const char* storedName;
        std::vector<std::string> listed;
        int selected;
        int wantType, wantNum;
        const char* wantName;
        // The running server has two channels, so the stored offsets 4 and 6 lie outside its one
        // pair; the selection drops to pair 0 and OK writes 0. For a server that could not be
        // asked there is nothing to check them against, so they survive.
        int wantInputOffset, wantOutputOffset;  // stored 4 and 6; a running server's first pair
        int wantEngineDriver;
    };
    const std::string alsa = kAlsaDriverName;
    const Case cases[] = {
        {"running, moved in the list", 1, 0, "server two", {alsa, "server one", "server two"}, 2, 2, 1, "server two", 0, 0, 1},
        {"absent", 2, 1, "studio", {alsa, "server one", "server two", "studio (not running)"}, 3, 2, 1, "studio", 4, 6, 1},
        // Its old place now holds another server, which OK must not take for it.
        {"absent, its place taken", 1, 0, "studio", {alsa, "server one", "server two", "studio (not running)"}, 3, 1, 0, "studio", 4, 6, 1},
        {"none stored", 0, 0, "", {alsa, "server one", "server two"}, 0, 0, 0, "", 4, 6, 0},
        {"ALSA stored, a server remembered", 0, 1, "studio", {alsa, "server one", "server two"}, 0, 0, 1, "studio", 4, 6, 0},
    };
    for (const Case& c : cases) {
        machine.probed.clear();
        DeviceSettings settings;
        settings.DeviceDriverType = c.storedType;
        settings.AsioDeviceNum = c.storedNum;
        settings.AsioDeviceName = c.storedName;
        settings.AsioInpOffset = 4;
        settings.AsioOutOffset = 6;
        settings.MicSens = 10;
        AudioDevicesModel model(settings);
        model.InitDialog(machine);
        EXPECT_EQ(model.Drivers(), c.listed) << c.label;
        EXPECT_EQ(model.Driver(), c.selected) << c.label;
        // Entries 0 to 2 are ALSA and the machine's two servers, so index 3 can be nothing but the
        // added entry. It has no driver number that could be probed.
        if (c.selected == 3) {  // the server not running: nothing to ask
            EXPECT_TRUE(machine.probed.empty()) << c.label;
            EXPECT_EQ(model.Inputs(), std::vector<std::string>{"Not detected"}) << c.label;
        }
        // OK with a calibration change and the driver as shown.
        model.Value(&CalibrationRecord::MicSens) = 12.5f;
        // The engine is first set to the opposite kind, so the value expected below can come from
        // Apply alone and not from an earlier case.
        SoundSetDriverType(1 - c.wantEngineDriver);
        model.Apply(&settings, nullptr);
        EXPECT_EQ(settings.DeviceDriverType, c.wantType) << c.label;
        EXPECT_EQ(settings.AsioDeviceNum, c.wantNum) << c.label;
        EXPECT_EQ(settings.AsioDeviceName, c.wantName) << c.label;
        EXPECT_EQ(settings.AsioInpOffset, c.wantInputOffset) << c.label;
        EXPECT_EQ(settings.AsioOutOffset, c.wantOutputOffset) << c.label;
        EXPECT_EQ(settings.MicSens, 12.5f) << c.label;
        EXPECT_EQ(SoundGetDriverType(), c.wantEngineDriver) << c.label;
    }
}

// The dialog says what the process knows of a server: not running, no longer running, or not
// answering; and a server whose channels could not be asked for because another one held the
// sound library's opens is not called undetected.
TEST_F(AudioDevicesModelTest, ServersAreDescribedAsTheAccountKnowsThem) {
    using State = JackClient::ServerState;
    // What is known of a server appears in two places. One that is not in the driver list carries
    // its state in its own entry. One that is listed keeps its plain name, and a failed probe is
    // explained in the channel lists, which then hold a single sentence instead of pairs.
    struct Case {
        const char* label;
        const char* stored;       // the stored server, listed or not
        State storedState;        // what the account knows of it
        bool notAnswering;        // the probe of a listed server failed: it did not answer
        const char* heldBy;       // ... or it waited on this other server
        State heldByState;
        const char* driverEntry;  // the selected driver's entry
        const char* channels;     // the single channel item; empty: the pairs are listed
    };
    const Case cases[] = {
        {"never seen", "studio", State::Absent, false, "", State::Absent, "studio (not running)", "Not detected"},
        {"gone", "studio", State::Gone, false, "", State::Absent, "studio (no longer running)", "Not detected"},
        {"stopped", "studio", State::NotAnswering, false, "", State::Absent, "studio (not answering)", "Not answering"},
        {"listed, stops as probed", "server two", State::Running, true, "", State::Absent, "server two",
         "Not answering"},
        {"listed, another stopped", "server two", State::Running, false, "studio", State::NotAnswering, "server two",
         "Not listed while studio does not answer"},
        {"listed, another in use", "server two", State::Running, false, "studio", State::Running, "server two",
         "Not listed while studio is in use"},
        {"listed, probe fails otherwise", "server two", State::Running, false, "", State::Absent, "server two",
         "Not detected"},
        {"listed and probed", "server two", State::Running, false, "", State::Absent, "server two", ""},
    };
    for (const Case& c : cases) {
        // The map is replaced, not added to, so no state from the previous case remains. The
        // server holding up the probe is entered after that, because its state decides between
        // "does not answer" and "is in use".
        machine.states = {{c.stored, c.storedState}};
        if (*c.heldBy)
            machine.states[c.heldBy] = c.heldByState;
        machine.probeFails = *c.channels != '\0';
        machine.probeNotAnswering = c.notAnswering;
        machine.probeHeldBy = c.heldBy;
        DeviceSettings settings;
        settings.DeviceDriverType = 2;
        settings.AsioDeviceName = c.stored;
        AudioDevicesModel model(settings);
        model.InitDialog(machine);
        EXPECT_EQ(model.Drivers().at(static_cast<std::size_t>(model.Driver())), c.driverEntry) << c.label;
        // The default two channels make one pair, so both outcomes are lists of one item and the
        // same expectation holds for inputs and outputs.
        const std::vector<std::string> expected =
            *c.channels ? std::vector<std::string>{c.channels} : std::vector<std::string>{"1 / 2"};
        EXPECT_EQ(model.Inputs(), expected) << c.label;
        EXPECT_EQ(model.Outputs(), expected) << c.label;
    }
}

// The added entry for a stored server has to outlive a change to another driver. Choosing "server
// one" in between fills the lists with its own pair and selects index 0; on return to entry 3 the
// stored offset 2 must come back from the record, not from that index.
TEST_F(AudioDevicesModelTest, ServerNotRunningChosenAgainAfterAnotherDriverIsKept) {
    DeviceSettings settings;
    settings.DeviceDriverType = 3;
    settings.AsioDeviceNum = 2;
    settings.AsioDeviceName = "studio";
    settings.AsioInpOffset = 2;
    AudioDevicesModel model(settings);
    model.InitDialog(machine);
    model.SelectDriver(machine, 1);
    EXPECT_EQ(model.Inputs(), (std::vector<std::string>{"1 / 2"}));
    model.SelectDriver(machine, 3);
    EXPECT_EQ(model.Inputs(), std::vector<std::string>{"Not detected"});
    model.Apply(&settings, nullptr);
    EXPECT_EQ(settings.DeviceDriverType, 3);
    EXPECT_EQ(settings.AsioDeviceNum, 2);
    EXPECT_EQ(settings.AsioDeviceName, "studio");
    EXPECT_EQ(settings.AsioInpOffset, 2);
}

// Each case starts from a new model and spoils one value, so the control number returned can be
// traced to that field. NaN has its own case because it compares false with both limits: a check
// that merely asks whether a value is below the minimum or above the maximum would accept it.
TEST_F(AudioDevicesModelTest, EveryValueIsRangeChecked) {
    struct Case { float CalibrationRecord::*field; float bad; int control; const char* message; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {&CalibrationRecord::ExtLeftGain, 0.0f, 1031, "Please enter a number between 1e-07 and 1e+07."},
        {&CalibrationRecord::ExtLeftGain, 2e7f, 1031, "Please enter a number between 1e-07 and 1e+07."},
        {&CalibrationRecord::LineInFSmV, 0.5f, 1026, "Please enter a number between 1 and 100000."},
        {&CalibrationRecord::LineInFSmV, nan, 1026, "Please enter a number between 1 and 100000."},
        {&CalibrationRecord::MicSens, 20000, 1027, "Please enter a number between 0.0001 and 10000."},
        {&CalibrationRecord::PowerAmpGain, 0.00001f, 1034, "Please enter a number between 0.0001 and 10000."},
        {&CalibrationRecord::LineOutFSmV, 0.05f, 1033, "Please enter a number between 0.1 and 100000."},
        {&CalibrationRecord::ExtRightGain, -1, 1037, "Please enter a number between 1e-07 and 1e+07."},
        {&CalibrationRecord::LRdiffdB, -50.5f, 1304, "Please enter a number between -50 and 50."},
        {&CalibrationRecord::LRdiffdB, 51, 1304, "Please enter a number between -50 and 50."},
    };
    for (const Case& c : cases) {
        DeviceSettings settings;
        AudioDevicesModel model(settings);
        model.Value(c.field) = c.bad;
        std::string message;
        EXPECT_EQ(model.CheckRanges(&message), c.control) << c.bad;
        EXPECT_EQ(message, c.message) << c.bad;
    }
    // The limits themselves are accepted.
    DeviceSettings settings;
    AudioDevicesModel model(settings);
    // All minimums together, then all maximums, also keep the derived right full scale in range: 1
    // mV at -50 dB and 100000 mV at 50 dB both give about 316 mV. Mixing the ends, such as 100000
    // mV at -50 dB, would be refused for the derived value.
    for (const AudioDevicesField& f : AudioDevicesFields())
        model.Value(f.value) = f.min;
    EXPECT_EQ(model.CheckRanges(nullptr), 0);
    for (const AudioDevicesField& f : AudioDevicesFields())
        model.Value(f.value) = f.max;
    EXPECT_EQ(model.CheckRanges(nullptr), 0);
}

// The right full scale that OK derives from the left one and the difference is an input's full
// scale like the left one: outside 1 to 100000 mV it is refused at the difference's field, though
// both values typed lie within their own ranges, and the refusal names the right full scale the
// pair gives and that range, not the values typed.
TEST(AudioDevicesChecks, TheDerivedRightFullScaleIsRangeChecked) {
    // An empty refusal marks a pair that is accepted. The accepted and refused cases lie close
    // together on either side of both limits: at 2 mV, 6 dB passes and 6.03 dB does not.
    struct Case { float leftMv, differenceDb; const char* refusal; };
    const Case cases[] = {
        {100000, -14.895f, "The right input's full scale these give, 555584 mV, is out of range (1 to 100000 mV)!"},
        {50000, -6.03f, "The right input's full scale these give, 100108 mV, is out of range (1 to 100000 mV)!"},
        {1, 1, "The right input's full scale these give, 0.891251 mV, is out of range (1 to 100000 mV)!"},
        {2, 6.03f, "The right input's full scale these give, 0.998918 mV, is out of range (1 to 100000 mV)!"},
        {2, 6, ""},       // 1.002 mV
        {100000, 0, ""},  // equal to the left at the top
        {1, 0, ""},       // and at the bottom
        {50000, -6, ""},  // 99,770 mV
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leftMv) + " mV, " + std::to_string(c.differenceDb) + " dB");
        AudioDevicesModel model{DeviceSettings{}};
        model.Value(&CalibrationRecord::LineInFSmV) = c.leftMv;
        model.Value(&CalibrationRecord::LRdiffdB) = c.differenceDb;
        std::string message;
        // The refusal is reported at 1304, the control of the difference, and not at 1026, that of
        // the left full scale. For an accepted pair the message has to stay empty.
        EXPECT_EQ(model.CheckRanges(&message), *c.refusal ? 1304 : 0);
        EXPECT_EQ(message, c.refusal);
    }
}

TEST(AudioDevicesLists, FieldTexts) {
    struct Case { const char* text; bool ok; float value; };
    // Blanks around a number and a leading plus sign are accepted, but the whole text has to be
    // the number: "12abc" is refused rather than read as 12, and "1,5" rather than read as 1.
    for (Case c : {Case{"1000", true, 1000}, Case{" 6.02 ", true, 6.02f}, Case{"-50", true, -50}, Case{"+1e-7", true, 1e-7f},
                   Case{"", false, 0}, Case{"12abc", false, 0}, Case{"1,5", false, 0}, Case{"abc", false, 0}}) {
        float value = -1;
        EXPECT_EQ(ParseFieldValue(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
    // What the dialog writes into a field has to be readable by its own parser and give the same
    // value, or opening the dialog and pressing OK would shift the calibration. The smallest
    // value, 1e-7, is the lower limit of the external gains.
    for (float v : {1000.0f, 0.0001f, 1e-7f, 12.5f, -49.75f}) {
        float back = 0;
        ASSERT_TRUE(ParseFieldValue(FormatFieldValue(v), &back));
        EXPECT_FLOAT_EQ(back, v);
    }
}

// A loaded record may hold any integers, while the dialog has a check box and a choice of two
// channels. Any use flag other than 0 becomes 1, so 7 counts as on, and a channel other than 0 or
// 1 becomes 0, so 5 and -1 both select the first. The channel choice is enabled only while the
// microphone is in use.
TEST_F(AudioDevicesModelTest, LoadedCalibrationKeepsItsIntegersMeaningful) {
    struct Case { int useMic, micChannel, wantUse, wantChannel; };
    for (Case c : {Case{1, 1, 1, 1}, Case{0, 0, 0, 0}, Case{7, 1, 1, 1}, Case{1, 5, 1, 0}, Case{0, -1, 0, 0}}) {
        DeviceSettings settings;
        AudioDevicesModel model(settings);
        CalibrationRecord record;
        record.UseMic = c.useMic;
        record.MicChannel = c.micChannel;
        // A value with no such restriction, to show that the correction of the two integers leaves
        // the rest of the record as loaded.
        record.MicSens = 42;
        model.SetCalibration(record);
        EXPECT_EQ(model.UseMic(), c.wantUse != 0) << c.useMic;
        EXPECT_EQ(model.MicChannelEnabled(), c.wantUse != 0) << c.useMic;
        EXPECT_EQ(model.MicChannel(), c.wantChannel) << c.micChannel;
        EXPECT_EQ(model.Calibration().MicSens, 42.0f);
    }
}

// The rules match those of the dialog but need just the counts. Driver types run from 0, the wave
// devices, up to and including the number of servers, so type 2 of two servers stays and type 3
// becomes 0. Wave device numbers start at 0 and have to be below their count; otherwise they
// become 1, or 0 where there are no devices.
TEST(StoredDeviceChoice, ClampedAgainstWhatIsPresent) {
    struct Case { int driverType, drivers, inp, inputs, out, outputs; int wantDriver, wantInp, wantOut; };
    const Case cases[] = {
        {3, 2, 0, 2, 0, 2, 0, 0, 0}, // a server that went away: the wave devices
        {2, 2, 0, 2, 0, 2, 2, 0, 0},
        {1, 0, 0, 2, 0, 2, 0, 0, 0},
        {-1, 2, 0, 2, 0, 2, 0, 0, 0},
        {0, 2, 5, 2, 1, 2, 0, 1, 1}, // input 5 of two devices
        {0, 2, 1, 1, 4, 0, 0, 1, 0}, // a single input device keeps 1; no output devices give 0
        {0, 2, -3, 4, 3, 4, 0, 1, 3},
    };
    for (const Case& c : cases) {
        DeviceSettings settings;
        settings.DeviceDriverType = c.driverType;
        settings.InpDeviceNum = c.inp;
        settings.OutDeviceNum = c.out;
        // The record is changed in place, and input and output are corrected separately: input 5
        // of two becomes 1 while output 1 beside it is kept.
        ClampStoredDeviceChoice(&settings, c.drivers, c.inputs, c.outputs);
        const std::string label = std::to_string(c.driverType) + "/" + std::to_string(c.inp) + "/" + std::to_string(c.out);
        EXPECT_EQ(settings.DeviceDriverType, c.wantDriver) << label;
        EXPECT_EQ(settings.InpDeviceNum, c.wantInp) << label;
        EXPECT_EQ(settings.OutDeviceNum, c.wantOut) << label;
    }
}

// Before the machine has answered, the lists show the stored choice as stored, and OK has no
// choice to take: the record's driver, server and channels and what the engine was handed stay.
TEST_F(AudioDevicesModelTest, OkBeforeTheMachineAnswersKeepsTheStoredChoice) {
    const std::string alsa = kAlsaDriverName;
    const std::vector<std::string> looking{kLookingItem};
    struct Case {
        const char* label;
        int storedType;
        const char* storedName;
        int chosenWhileLooking;  // a driver chosen after the lists came, still asked for; -1 none
        std::vector<std::string> drivers;
        int selected;
    };
    // Until the machine answers, the driver list is made from the record alone: ALSA, and after it
    // the stored server. A server known just by its number has no name to show, so the looking
    // text takes its entry, which is at index 1 although type 2 is stored. A driver chosen later
    // works on the full list.
    const Case cases[] = {
        {"sound card devices", 0, "", -1, {alsa}, 0},
        {"a server by name", 2, "studio", -1, {alsa, "studio"}, 1},
        {"a server by number alone", 2, "", -1, {alsa, "Looking\u2026"}, 1},
        {"another driver chosen", 2, "server two", 1, {alsa, "server one", "server two"}, 1},
        {"the sound card chosen", 2, "server two", 0, {alsa, "server one", "server two"}, 0},
    };
    for (const Case& c : cases) {
        DeviceSettings settings;
        settings.DeviceDriverType = c.storedType;
        settings.AsioDeviceNum = 5;
        settings.AsioDeviceName = c.storedName;
        settings.AsioInpOffset = 4;
        settings.AsioOutOffset = 6;
        settings.InpDeviceNum = 7;
        settings.OutDeviceNum = 8;
        AudioDevicesModel model(settings);
        // There are two kinds of waiting. Before the first answer the driver list itself is
        // unknown and the driver cannot be chosen. After it, just the devices of the newly chosen
        // driver are awaited, and the user may still change to another one.
        if (c.chosenWhileLooking < 0) {
            model.ShowLooking();
            EXPECT_FALSE(model.DriverChoiceEnabled()) << c.label;
        } else {
            model.InitDialog(machine);
            model.ShowLookingForDriver(c.chosenWhileLooking);
            EXPECT_TRUE(model.DriverChoiceEnabled()) << c.label;
        }
        EXPECT_EQ(model.Drivers(), c.drivers) << c.label;
        EXPECT_EQ(model.Driver(), c.selected) << c.label;
        EXPECT_EQ(model.Inputs(), looking) << c.label;
        EXPECT_EQ(model.Outputs(), looking) << c.label;
        EXPECT_FALSE(model.DeviceListsKnown()) << c.label;

        model.Value(&CalibrationRecord::MicSens) = 12.5f;
        model.SetWaveFormat(3);
        // Copied before Apply, which writes into the same record that the comparisons below read.
        const DeviceSettings before = settings;
        SoundSetDriverType(c.storedType > 0 ? 0 : 1);  // what the engine holds stays, whatever it is
        // Differs from the stored input 7, so the check after Apply can tell an engine left alone
        // from one that was given the record's value.
        WdmSetInputDevice(3);
        AsioSetDevice("elsewhere", 8, 10);
        model.Apply(&settings, nullptr);
        EXPECT_EQ(settings.DeviceDriverType, before.DeviceDriverType) << c.label;
        EXPECT_EQ(settings.AsioDeviceNum, before.AsioDeviceNum) << c.label;
        EXPECT_EQ(settings.AsioDeviceName, before.AsioDeviceName) << c.label;
        EXPECT_EQ(settings.AsioInpOffset, before.AsioInpOffset) << c.label;
        EXPECT_EQ(settings.AsioOutOffset, before.AsioOutOffset) << c.label;
        EXPECT_EQ(settings.InpDeviceNum, before.InpDeviceNum) << c.label;
        EXPECT_EQ(settings.OutDeviceNum, before.OutDeviceNum) << c.label;
        EXPECT_EQ(SoundGetDriverType(), c.storedType > 0 ? 0 : 1) << c.label;
        EXPECT_EQ(WdmGetInputDevice(), 3) << c.label;
        // What is not asked of the machine is taken.
        EXPECT_EQ(settings.MicSens, 12.5f) << c.label;
        // The format does not depend on the device lists, so index 3 is stored as 5 even while
        // they are still being looked for, just like the microphone sensitivity.
        EXPECT_EQ(settings.PcmFormat, 5) << c.label;
    }
}

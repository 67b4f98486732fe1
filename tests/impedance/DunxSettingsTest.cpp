// Dunx's settings: the defaults without a file, every value written under its own name and
// size, refusals of damaged values, the device-choice check, and the value tables.
#include "audio/StoredDeviceChoice.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxSettings.h"
#include "impedance/DunxSettingsPersistence.h"
#include "platform/SettingsStore.h"

#include "support/KeptServerChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace dunx;

namespace {

// The settings live in process-wide records that the getters hand out by pointer, so whatever one
// test loads would still be there in the next. Resetting before each test gives it the defaults to
// compare with, and resetting after leaves none of its values to later tests.
class DunxSettingsTest : public testing::Test {
protected:
    void SetUp() override { InitDunxSettings(); }
    void TearDown() override { InitDunxSettings(); }
};

// Copies the object's memory as it lies, so a stored value is compared byte for byte: a float
// written as a double fails on length alone, which a comparison of numbers would not show.
SettingsStore::Binary BytesOf(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    return SettingsStore::Binary(p, p + size);
}

}  // namespace

// The load from an empty store must change nothing, so the first group of checks reads what
// InitDunxSettings set in SetUp. The save then goes to a second store, and its entries are checked
// by count, by name and by stored form.
TEST_F(DunxSettingsTest, NoFileGivesTheDefaultsAndExitWritesThemAll) {
    SettingsStore empty;
    LoadBindings(empty, DunxSettingBindings());
    EXPECT_EQ(GetImpMeasurementSettings()->FFTLength, 32768);
    EXPECT_EQ(GetImpMeasurementSettings()->ReferenceResistor, 100.0f);
    EXPECT_EQ(GetImpGeneratorSettings()->GeneratorType, 5);
    EXPECT_EQ(GetImpGeneratorSettings()->lowFrequency, 20.0f);  // from LowCutOffHz
    EXPECT_EQ(GetImpDeviceSettings()->WDMSampleFormat, 2);
    EXPECT_EQ(GetZPlotSettings()->ZPlotImpMax, 50.0f);
    EXPECT_EQ(GetUseThickPen(), 1);
    EXPECT_EQ(GetDecimalSeparatorChar(), '.');
    EXPECT_EQ(dunx::GetGraphColors()->plot1, Rgb(0, 255, 0));
    EXPECT_EQ(dunx::GetBwGraphColors()->merge, Rgb(0, 128, 128));
    EXPECT_EQ(dunx::GetGraphColors()->extra4, Rgb(192, 0, 0));  // button text is black

    SettingsStore saved;
    SaveDunxSettings(saved);
    // The lists below name only some of the values. The count covers the rest: a setting that is
    // added, dropped or stored under another's name changes it.
    EXPECT_EQ(saved.ValueCount(), 76u);  // the sound server is stored by name beside its number
    struct IntValue { const char* section; const char* name; int value; };
    for (IntValue v : {IntValue{"Options", "plot1Color", int(Rgb(0, 255, 0))}, IntValue{"Options", "BWgraphBkgColor", int(Rgb(255, 255, 255))},
                       IntValue{"Options", "useThickPen", 1}, IntValue{"Settings", "FFTLength", 32768},
                       IntValue{"Settings", "SampleRate", 48000}, IntValue{"Settings", "RefChannel", 1},
                       IntValue{"Settings", "DihterLevel", 16}, IntValue{"Settings", "SwResolution", 24},
                       IntValue{"Settings", "EstInduction", 1}, IntValue{"Settings", "AsioNumInpCh", 2},
                       IntValue{"Settings", "GeneratorType", 5}, IntValue{"Settings", "MuteGenSwitchOff", 1},
                       IntValue{"Settings", "DecimalSeparatorChar", '.'}, IntValue{"Settings", "ZPlotViewPhase", 1}}) {
        // Presence is asserted first, and the fallback -12345 is none of the expected numbers, so
        // an entry that cannot be read as an integer fails the comparison instead of passing by
        // chance.
        ASSERT_NE(saved.Find(v.section, v.name), nullptr) << v.name;
        EXPECT_EQ(saved.GetProfileInt(v.section, v.name, -12345), v.value) << v.name;
    }
    struct FloatValue { const char* name; float value; };
    for (FloatValue v : {FloatValue{"ReferenceResistor", 100}, FloatValue{"LowCutOffHz", 20}, FloatValue{"IntgTime", 0.2f},
                         FloatValue{"TspDiameter", 15}, FloatValue{"LineProbeGainLeftt", 1}, FloatValue{"LineInFSmVright", 1000},
                         FloatValue{"SineGenLevel", -2}, FloatValue{"PinkCutOff", 100}, FloatValue{"ZPlotFrLow", 20}}) {
        // Floats are stored as their four raw bytes, not as text or integers, so they are read
        // back as binary and compared whole.
        SettingsStore::Binary data;
        ASSERT_TRUE(saved.GetProfileBinary("Settings", v.name, data)) << v.name;
        EXPECT_EQ(data, BytesOf(&v.value, 4)) << v.name;
    }
    // These two are doubles. Only their width is checked here; that a stored double comes back
    // exactly is checked with CableL in the next test.
    for (const char* name : {"CableR", "CableL"}) {
        SettingsStore::Binary data;
        ASSERT_TRUE(saved.GetProfileBinary("Settings", name, data)) << name;
        EXPECT_EQ(data.size(), 8u) << name;
    }
    // Dunx keeps its device values in "Settings"; what it leaves out stays out.
    for (const char* name : {"LineOutFSmV", "FrAveragingx", "SampleFormat"})
        EXPECT_EQ(saved.Find("Settings", name), nullptr) << name;
    // Searching the printed text for the section header shows that nothing at all was written
    // there, whatever its name.
    EXPECT_EQ(saved.Print().find("[Devices]"), std::string::npos);
}

// Refusal works value by value: a bad entry leaves its own field at the default and does not stop
// the good entries of the same record, so AvgType stays 0 while NumAverages becomes 16.
TEST_F(DunxSettingsTest, DamagedOrOutOfTableValuesKeepTheirDefaults) {
    SettingsStore store;
    // Wrong sizes both ways: eight bytes for a float field and four for a double field. Neither
    // number equals its field's default (100 and 0), so a value taken by mistake would show.
    const double eightBytes = 8.0;
    const float fourBytes = 2.5f;
    store.WriteProfileBinary("Settings", "ReferenceResistor", &eightBytes, 8);
    store.WriteProfileBinary("Settings", "CableR", &fourBytes, 4);
    // From here the entries have the right kind but a value outside their table. FFTLength 1000
    // must leave 32768, and SwResolution 36 must leave 24.
    store.WriteProfileInt("Settings", "FFTLength", 1000);
    store.WriteProfileInt("Settings", "SampleRate", 12345);
    store.WriteProfileInt("Settings", "SwResolution", 36);
    store.WriteProfileInt("Settings", "GeneratorType", 9);
    store.WriteProfileInt("Settings", "AvgType", 3);
    store.WriteProfileFloat("Settings", "GenLevel", 6.0f);
    // NaN compares false with every bound, so a check that only asks whether a value is too low or
    // too high would let it in. It has to be refused by asking whether it lies inside.
    store.WriteProfileFloat("Settings", "LowCutOffHz", std::nanf(""));
    // ... while good values of the same records are taken.
    store.WriteProfileInt("Settings", "NumAverages", 16);
    store.WriteProfileFloat("Settings", "HighCutOffHz", 15000.0f);
    // 2e-7 has no exact float form, so the exact comparison below also fails if the value passes
    // through a float on its way.
    store.WriteProfileDouble("Settings", "CableL", 2e-7);
    LoadBindings(store, DunxSettingBindings());
    const ImpMeasurementSettings& m = *GetImpMeasurementSettings();
    EXPECT_EQ(m.ReferenceResistor, 100.0f);
    EXPECT_EQ(GetCableCompSettings()->CableR, 0.0);
    EXPECT_EQ(m.FFTLength, 32768);
    EXPECT_EQ(m.SampleRate, 48000);
    EXPECT_EQ(m.SwResolution, 24);
    EXPECT_EQ(GetImpGeneratorSettings()->GeneratorType, 5);
    EXPECT_EQ(m.AvgType, 0);
    EXPECT_EQ(GetImpGeneratorSettings()->GenLevel, 0.0f);
    EXPECT_EQ(m.LowCutOffHz, 20.0f);
    EXPECT_EQ(m.NumAverages, 16);
    EXPECT_EQ(m.HighCutOffHz, 15000.0f);
    EXPECT_EQ(GetCableCompSettings()->CableL, 2e-7);
}

// The inputs' full scales load only within the range the generator and input monitor confirms
// (1e-6 to 1e9 mV), and the probe gains within that of an external gain ahead of an input; a
// value outside, not a number, infinite or of the wrong kind leaves the start value, so that
// the monitor never opens on a sensitivity it would refuse at OK. The range's own ends load.
TEST_F(DunxSettingsTest, InputCalibrationLoadsOnlyWithinTheMonitorsRanges) {
    const float top = std::numeric_limits<float>::max();
    // The member pointer lets one loop run the same cases over four fields, each with its own
    // start value and limits.
    struct Key { const char* name; float ImpDeviceSettings::*field; float start, lowest, highest; };
    const Key keys[] = {{"LineInFSmVleft", &ImpDeviceSettings::LineInFSmVleft, 1000, 1e-6f, 1e9f},
                        {"LineInFSmVright", &ImpDeviceSettings::LineInFSmVright, 1000, 1e-6f, 1e9f},
                        {"LineProbeGainLeftt", &ImpDeviceSettings::LineProbeGainLeftt, 1, 1e-7f, 1e7f},
                        {"LineProbeGainRight", &ImpDeviceSettings::LineProbeGainRight, 1, 1e-7f, 1e7f}};
    struct Stored { const char* name; const char* text; };  // the value as the file's line holds it
    // Writes a float as the file's binary form, its bytes in memory order: on a little-endian
    // machine 1.0f becomes "bin 00 00 80 3f". Infinity and NaN keep their exact bits this way.
    const auto bytes = [](float value) {
        unsigned char b[4];
        std::memcpy(b, &value, 4);
        char text[32];
        std::snprintf(text, sizeof text, "bin %02x %02x %02x %02x", b[0], b[1], b[2], b[3]);
        return std::string(text);
    };
    for (const Key& key : keys) {
        struct Case { const char* name; std::string stored; bool taken; float loaded; };
        // Half the lowest and twice the highest are ordinary finite floats, so only the range can
        // refuse them. The ends must load as floats: 1e-6f is slightly less than the double 1e-6,
        // so a limit held as a double would refuse its own end.
        const Case cases[] = {
            {"zero", bytes(0.0f), false, key.start},
            {"minus one", bytes(-1.0f), false, key.start},
            {"the largest float", bytes(top), false, key.start},
            {"the smallest subnormal", bytes(1e-45f), false, key.start},
            {"infinity", bytes(std::numeric_limits<float>::infinity()), false, key.start},
            {"NaN", bytes(std::nanf("")), false, key.start},
            {"NaN as text", "str \"nan\"", false, key.start},
            {"a number as text", "str \"500\"", false, key.start},
            {"below the range", bytes(key.lowest / 2), false, key.start},
            {"above the range", bytes(key.highest * 2), false, key.start},
            {"the lowest", bytes(key.lowest), true, key.lowest},
            {"the highest", bytes(key.highest), true, key.highest},
            {"inside", bytes(250.0f), true, 250.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << key.name << ", " << c.name);
            // Without a reset for each case, a value taken earlier, such as 250, would stand in
            // for the start value.
            InitDunxSettings();
            SettingsStore store;
            store.Parse("[Settings]\n\"" + std::string(key.name) + "\" = " + c.stored + "\n");
            // A line the parser skipped would also leave the start value, so the entry must be
            // shown to have arrived before its refusal means anything.
            ASSERT_EQ(store.Contains("Settings", key.name), true);
            LoadDunxSettings(store, PresentAudioDevices{});
            EXPECT_EQ(GetImpDeviceSettings()->*key.field, c.loaded);
        }
    }
}

// Each row holds the choice, then what is present, then the choice expected after the check. It
// works on a local record, so the shared settings are not touched.
TEST(DunxDeviceChoice, StaleChoicesFallBack) {
    struct Case { int driver, input, output; int drivers, inputs, outputs; int driverAfter, inputAfter, outputAfter; };
    // Driver 0 is the wave layer and servers count from 1, so 2 of 2 stays while 1 of 0 falls back
    // to 0. Devices count from 0: input 5 of 2 becomes 1, the last one, and -2 becomes 0. With no
    // devices the result is 0, not -1.
    for (Case c : {Case{1, 0, 0, 0, 2, 2, 0, 0, 0},   // a server choice with no server reachable
                   Case{2, 0, 0, 2, 2, 2, 2, 0, 0},
                   Case{0, 5, 1, 0, 2, 2, 0, 1, 1},   // a device number past the devices
                   Case{0, 5, 5, 0, 0, 0, 0, 0, 0},   // no devices at all
                   Case{-1, -2, 1, 3, 3, 3, 0, 1, 1}}) {
        ImpDeviceSettings device;
        device.DeviceDriverType = c.driver;
        device.WDMInpDeviceNum = c.input;
        device.WDMOutDeviceNum = c.output;
        ClampDunxDeviceChoice(device, c.drivers, c.inputs, c.outputs);
        EXPECT_EQ(device.DeviceDriverType, c.driverAfter) << c.driver << " of " << c.drivers;
        EXPECT_EQ(device.WDMInpDeviceNum, c.inputAfter) << c.input << " of " << c.inputs;
        EXPECT_EQ(device.WDMOutDeviceNum, c.outputAfter) << c.output << " of " << c.outputs;
    }
}

// The shared helper does the checking; Dunx supplies its section name and its own save and load.
// The devices present are passed through, so the helper decides which servers the load sees.
TEST_F(DunxSettingsTest, AServerNotRunningAtTheStartStaysChosenInTheFileWrittenNext) {
    ExpectServerNotRunningStaysChosen("Settings", [](SettingsStore& store) { SaveDunxSettings(store); },
                                      [](const SettingsStore& store, const PresentAudioDevices& present) {
                                          LoadDunxSettings(store, present);
                                      });
}

TEST(DunxValueTables, StepsAndIndexes) {
    struct Step { float (*next)(float); float x; float expected; };
    // At either end of a table the step returns its argument, as 50000 up and 2 down show. The
    // sweep and step tables differ: 10000 goes up to 15000 in the first, while 20000 comes down to
    // 10000 in the second.
    for (Step s : {Step{NextSweepFrequencyUp, 50000, 50000}, Step{NextSweepFrequencyDown, 2, 2},
                   Step{NextSweepFrequencyUp, 100, 200}, Step{NextSweepFrequencyUp, 10000, 15000},
                   Step{NextSweepFrequencyDown, 15000, 10000}, Step{NextSweepFrequencyUp, 3, 5},
                   Step{NextStepFrequencyUp, 15, 20}, Step{NextStepFrequencyUp, 9000, 10000},
                   Step{NextStepFrequencyUp, 100000, 100000}, Step{NextStepFrequencyDown, 1, 1},
                   Step{NextStepFrequencyDown, 20000, 10000}, Step{NextStepFrequencyDown, 95, 90}})
        EXPECT_EQ(s.next(s.x), s.expected) << s.x;
    // The two directions are not inverses for every index: index 7 gives 65536, yet 65536 maps
    // back to index 1. A size that is no power of two, such as 1000, still gets an index, 3.
    EXPECT_EQ(IndexToFftSize(7), 65536);
    EXPECT_EQ(IndexToFftSize(2), 131072);
    EXPECT_EQ(FftSizeToIndex(1000), 3);
    EXPECT_EQ(FftSizeToIndex(65536), 1);
    EXPECT_EQ(IndexToSampleRate(9), 32000);
    EXPECT_EQ(IndexToSampleRate(5), 44100);
    EXPECT_EQ(SampleRateToIndex(96000), 8);
    // A null pointer is allowed with a count of zero and gives 0.
    EXPECT_EQ(MaxAbsValue(nullptr, 0), 0.0f);
    const float values[] = {1.0f, -3.5f, 2.0f};
    EXPECT_EQ(MaxAbsValue(values, 3), 3.5f);
    struct Size { int index, aspect, width, height; };
    // Aspect 21 is two to one and 32 mostly three to two, with the height cut to a whole number:
    // 1000 wide gives 666. Index 7 is the exception, 1280 high instead of 1333. Index 8 gives the
    // same size as index 1.
    for (Size s : {Size{1, 21, 500, 250}, Size{7, 21, 2000, 1000}, Size{7, 32, 2000, 1280}, Size{0, 32, 500, 333},
                   Size{8, 21, 500, 250}, Size{4, 32, 1000, 666}}) {
        const ImageRect r = GetImageSizeRect(s.index, s.aspect);
        EXPECT_EQ(r.right, s.width) << s.index << "/" << s.aspect;
        EXPECT_EQ(r.bottom, s.height) << s.index << "/" << s.aspect;
    }
}

TEST(DunxBuffers, AllocatedZeroedAndHandedToTheRecords) {
    InitDunxSettings();
    ASSERT_TRUE(AllocGlobalBuffers());
    // A mark in the buffer shows that a second allocation call clears it again, rather than
    // returning early with the old samples.
    GetGeneratorBuffer()[7] = 1.0f;
    ASSERT_TRUE(AllocGlobalBuffers());
    EXPECT_EQ(GetGeneratorBuffer()[7], 0.0f);
    // Pointers are compared, not contents: the records must refer to the global buffers
    // themselves, so that what is written through one is seen through the other.
    EXPECT_EQ(GetImpGeneratorSettings()->buffer, GetGeneratorBuffer());
    EXPECT_EQ(GetChannelCalibration()->spectrum, GetCalibrationSpectrumBuffer());
    EXPECT_NE(GetLeftAnalysisBuffer(), GetRightAnalysisBuffer());
    InitDunxSettings();  // a new start keeps the buffers in the records
    // Resetting the records to their defaults must not lose this pointer, since no allocation call
    // follows to set it again.
    EXPECT_EQ(GetImpGeneratorSettings()->buffer, GetGeneratorBuffer());
}

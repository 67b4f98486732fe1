// A settings file with a value outside its table: the value that sizes a buffer, indexes a
// table or divides falls back to its start value, and one inside its table is taken.
#include "AllSettings.h"

#include "core/SettingsRecords.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One stored value: a value its table holds, and damaged ones (out of the table, negative,
// huge, not a number).
struct Damage {
    const char* name;
    double good;
    std::vector<double> bad;
};

// The tables come from the records' lists and the dialogs' ranges, written out here rather
// than read from the bindings, so that a binding without its table shows.
const std::vector<Damage> kDamages = {
    // FFT and excitation lengths: each sizes a buffer
    {"RtaFFTlen", 65536, {262145, 262143, 1000, 0, -8192, INT_MAX, INT_MIN}},
    {"TfFFTlen", 4096, {262145, 2048, -1, 1 << 30}},
    {"PirMlsLength", 65535, {65536, 0, -1, INT_MAX}},
    {"PirLength", 131072, {131071, 0, -1, 1 << 30}},
    {"PirTrAcqLen", 16384, {1048576, 8192, -65536}},
    {"PirAnalysisFftLenght", 524288, {1048576, 1000, 0, -4096}},
    {"CSDfftlen", 2048, {4096, 64, -256}},
    {"CSDmaxSlices", 200, {201, 2, -1, INT_MAX}},
    {"CSDshift", 1024, {0, 1025, -2}},
    {"BDNumPeriods", 60, {61, 19, -30, INT_MAX}},
    {"BDStepsPerPeriod", 10, {0, 11, -3}},
    {"BDFrAxisRes", 24, {0, 25, INT_MAX}},
    {"TranGenPulseSamples", 8192, {0, 8193, -1, INT_MAX}},
    {"TranGenBurstCycles", 100000, {100001, -1, INT_MAX}},
    {"TROct3NumStepsIdx", 3, {4, -1}},
    {"RtaNumAvg", 100000, {0, -1, 100001}},
    {"TfNumAvg", 1, {0, INT_MIN}},
    {"PirNumAverages", 1000, {0, -1, 1001}},
    {"MultitoneRes", 12, {0, 13, -6}},
    {"TurntablePauseTime", 86400, {-1, 86401, INT_MAX}},
    // sample rates
    {"RtaSamplerate", 44100, {44099, 0, -48000, INT_MAX}},
    {"TfSamplerate", 96000, {1, -1, 500000}},
    {"PirSampleRate", 192000, {0, 12345}},
    {"SplSampleRate", 96000, {48001, 0, -44100}},
    // indexes of lists and tables
    {"PcmFormat", 5, {1, 6, -2}},
    {"ADDAtransientsIdx", 8, {9, -1, 1e9, kNaN}},
    {"RtaWinType", 6, {7, -1}},
    {"TfWinType", 0, {7, INT_MAX}},
    {"PirAnalysisSpectrumWindow", 7, {8, -1}},
    {"PirAnalysisGateWindow", 3, {4, -1}},
    {"PirAnalysisEtcWindow", 3, {4, -1}},
    {"RtaFrSmoothing", 2, {0, 5, 48, -3}},
    {"TranFrSmoothing", 24, {2, 0}},
    {"FrViewSmoothing", 1, {0, 4}},
    {"Four1ViewSmoothing", 12, {0, -12}},
    {"Four2ViewSmoothing", 9, {0, 100}},
    {"CSDsmoothingRes", 12, {24, 0}},
    {"RtaFrAxisType", 3, {4, -1}},
    {"TranFrAxisType", 0, {4}},
    {"FrViewAxisType", 2, {5}},
    {"Four1ViewAxisType", 3, {-1}},
    {"Four2ViewAxisType", 0, {4}},
    {"RtaSpectrumMode", 2, {3, -1}},
    {"TranSpectrumMode", 1, {3}},
    {"RtaLevelUnits", 1, {2, -1}},
    {"TranLevelUnits", 1, {2}},
    {"RtaSPLunits", 1, {2}},
    {"TranSPLunits", 1, {-1}},
    {"RtaStdWeighting", 3, {4, -1}},
    {"TranStdWeighting", 3, {4}},
    {"FrViewAPLunits", 2, {3}},
    {"Four1ViewAPLunits", 2, {-1}},
    {"Four2ViewAPLunits", 1, {3}},
    {"SpectrumGenType", 12, {13, -1, 16}},
    {"TfGenType", 3, {13, -1}},
    {"RtaGenType", 8, {13, -1}},
    {"TranGenSigType", 11, {12, -1}},
    {"TranGenKind", 2, {3, -1}},
    {"TranGenBurstShape", 3, {4, -1}},
    {"MultitoneType", 4, {5, -1}},
    {"TranMultitoneType", 3, {5}},
    {"TwoSineType", 2, {3, -1}},
    {"TranTwoSineType", 1, {3}},
    {"GenSpeechTypeNoise", 0, {3, -1}},
    {"TranGenNoiseSpeechType", 1, {3}},
    {"PirMsineType", 4, {5, -1}},
    {"PirInputChannel", 1, {2, -1}},
    {"PirTriggerChannel", 1, {2}},
    {"PirTriggerSlope", 1, {2}},
    {"PirTriggerPreDelaySamples", -2000, {-2001, 2001, INT_MIN}},
    {"RtaInpCh", 1, {2, -1}},
    {"TfInpCh", 1, {2}},
    {"TfChmode", 3, {4, -1}},
    {"TfAvgType", 2, {3, -1}},
    {"DecimalSeparatorChar", 44, {59, 0}},
    {"OnLoadCursorPosFlag", 3, {4, -1}},
    {"AsioDeviceNum", 3, {-1, INT_MIN}},
    {"AsioInpOffset", 2, {-2, INT_MIN}},
    {"AsioOutOffset", 4, {-1}},
    {"CsdPaletteType", 4, {5, -1}},
    {"BDColorPallete", 4, {5}},
    {"DirPalette", 4, {5, -1}},
    {"TROct3PaletteType", 4, {5}},
    {"CsdDrawMode", 1, {2, -1}},
    {"BDDrawMode", 2, {3}},
    {"DirDrawMode", 6, {7, -1}},
    {"DirGateType", 2, {3}},
    {"TROct3VievMode", 2, {3}},
    {"OctSplAvgMode", 3, {4, -1}},
    {"OctSplNRtype", 5, {6, -1}},
    {"Oct3SplAvgMode", 3, {4}},
    {"TROct3SplAvgMode", 3, {4}},
    {"2Ch3OctAvgMode", 3, {4}},
    {"2Ch3OctDisplayMode", 4, {5, -1}},
    {"AcEstMethod", 2, {3, -1}},
    {"AcParGraphType", 7, {8, -1}},
    {"SpatialGenType", 2, {3}},
    {"SpatialAutoMode", 1, {2}},
    {"TTDriverType", 1, {2, -1}},
    {"TTportNum", 65535, {65536, -1}},
    {"StiOctSpeechType", 2, {3, -1}},
    // frequencies and times that become sample counts or bins
    {"GenSineFr", 96000, {0, -1, 96001, kNaN, kInf}},
    {"GenSineFr1User", 1, {0, 1e30}},
    {"GenSineFr2User", 20000, {-20000, kNaN}},
    {"TranGenSineFr", 1000, {0, kInf}},
    {"TranGenBurstSineFr", 98000, {0, 98001, kNaN}},
    {"CSDriseTime", 3, {0, 3.5, kNaN}},
    {"BDFrLow", 20, {19, kInf}},
    {"BDFrHigh", 100000, {100001, 49}},
    // any float or double that is not a number
    {"LineInFSmV", 2000, {kNaN, kInf}},
    {"MicSens", 12.5, {-kInf}},
    {"GenPeakLevel", -20, {kNaN}},
    {"Oct3SplMagnTop", 90, {kNaN}},
    {"EnvironmentSoundSpeed", 340, {kInf}},
};

double FieldValue(const SettingBinding& b) {
    switch (b.kind) {
    case SettingBinding::Kind::Int:
    case SettingBinding::Kind::IntAsFloat: return *static_cast<const int*>(b.field);
    case SettingBinding::Kind::Float: return *static_cast<const float*>(b.field);
    case SettingBinding::Kind::Double: return *static_cast<const double*>(b.field);
    case SettingBinding::Kind::Text: break;
    }
    return kNaN;
}

void SetField(const SettingBinding& b, double value) {
    switch (b.kind) {
    case SettingBinding::Kind::Int:
    case SettingBinding::Kind::IntAsFloat: *static_cast<int*>(b.field) = static_cast<int>(value); break;
    case SettingBinding::Kind::Float: *static_cast<float*>(b.field) = static_cast<float>(value); break;
    case SettingBinding::Kind::Double: *static_cast<double*>(b.field) = value; break;
    case SettingBinding::Kind::Text: break;
    }
}

void Store(SettingsStore& store, const SettingBinding& b, double value) {
    switch (b.kind) {
    case SettingBinding::Kind::Int: store.WriteProfileInt(b.section, b.name, static_cast<int>(value)); break;
    case SettingBinding::Kind::IntAsFloat:
    case SettingBinding::Kind::Float: store.WriteProfileFloat(b.section, b.name, static_cast<float>(value)); break;
    case SettingBinding::Kind::Double: store.WriteProfileDouble(b.section, b.name, value); break;
    case SettingBinding::Kind::Text: break;
    }
}

// The records as start-up leaves them before the load; the test's changes are undone.
class SettingsTables : public ::testing::Test {
protected:
    void SetUp() override {
        SaveAll(snapshot_, &page_);
        InitRtaSettings();
        InitTfSettings();
        InitFrViewSettings();
        InitFour2ViewSettings();
        InitFour1ViewSettings();
        *GetPirMeasurementSettings() = PirMeasurementSettings();
        *GetRtaViewSettings() = RtaViewSettings{};
        // What an empty file leaves: the start values, and the fixed load defaults of the
        // few values that have one.
        LoadAll(SettingsStore(), &page_);
    }
    void TearDown() override { LoadAll(snapshot_, &page_); }
    RecordingMessages messages;

private:
    SettingsStore snapshot_;
    int page_ = 0;
};

}  // namespace

TEST_F(SettingsTables, ValuesOutsideTheirTablesKeepTheStartValue) {
    int page = 0;
    const std::vector<SettingBinding> bindings = AllBindings(&page);
    for (const Damage& d : kDamages) {
        const SettingBinding* binding = nullptr;
        for (const SettingBinding& b : bindings)
            if (std::strcmp(b.name, d.name) == 0)
                binding = &b;
        ASSERT_NE(binding, nullptr) << d.name;
        const double start = FieldValue(*binding);
        for (double bad : d.bad) {
            SettingsStore store;
            Store(store, *binding, bad);
            LoadAll(store, &page);
            EXPECT_EQ(FieldValue(*binding), start) << d.name << " stored as " << bad;
            SetField(*binding, start);
        }
        SettingsStore store;
        Store(store, *binding, d.good);
        LoadAll(store, &page);
        EXPECT_EQ(FieldValue(*binding), static_cast<double>(static_cast<float>(d.good))) << d.name << " stored as " << d.good;
        SetField(*binding, start);
    }
}

// A start value outside its own table could never be restored by the fallback; it would
// be refused the first time it is saved and loaded again.
TEST_F(SettingsTables, EveryStartValueLiesInItsTable) {
    int page = 0;
    for (const SettingBinding& b : AllBindings(&page)) {
        if (b.kind != SettingBinding::Kind::Text) {
            EXPECT_TRUE(SettingValueAllowed(b, FieldValue(b))) << b.name << " starts at " << FieldValue(b);
        }
    }
}

// The whole damaged file at once: every value of the table above stored as its first
// damaged form, read in one load. The records come out at their start values.
TEST_F(SettingsTables, AWhollyDamagedFileLeavesEveryRecordAtItsStart) {
    int page = 0;
    const std::vector<SettingBinding> bindings = AllBindings(&page);
    std::vector<double> start(bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i)
        start[i] = FieldValue(bindings[i]);
    SettingsStore store;
    for (const Damage& d : kDamages)
        for (const SettingBinding& b : bindings)
            if (std::strcmp(b.name, d.name) == 0)
                Store(store, b, d.bad.front());
    LoadAll(store, &page);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const double now = FieldValue(bindings[i]);
        if (bindings[i].kind != SettingBinding::Kind::Text) {
            EXPECT_TRUE(now == start[i] || (std::isnan(now) && std::isnan(start[i]))) << bindings[i].name;
        }
    }
    EXPECT_EQ(GetRtaSettings()->FftLength, 8192);
    EXPECT_EQ(GetTfSettings()->FftLength, 16384);
    EXPECT_EQ(GetPirMeasurementSettings()->MlsLength, 32767);
    EXPECT_EQ(GetRtaViewSettings()->Smoothing, 3);
}

// The settings file in the seeded damage sweep: whatever the file holds, the load never
// fails, every loaded value lies in its binding's table, and a value the load did not take
// is back at its start value.
#include "AllSettings.h"

#include "core/SettingsRecords.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

double FieldValue(const SettingBinding& b) {
    switch (b.kind) {
    case SettingBinding::Kind::Int:
    case SettingBinding::Kind::IntAsFloat: return *static_cast<const int*>(b.field);
    case SettingBinding::Kind::Float: return *static_cast<const float*>(b.field);
    case SettingBinding::Kind::Double: return *static_cast<const double*>(b.field);
    case SettingBinding::Kind::Text: break;
    }
    return 0;
}

// The number the file holds for a binding, when it holds one of the binding's kind.
std::optional<double> StoredNumber(const SettingsStore& store, const SettingBinding& b) {
    const SettingsStore::Value* value = store.Find(b.section, b.name);
    if (!value)
        return std::nullopt;
    switch (b.kind) {
    case SettingBinding::Kind::Int:
        if (const auto* i = std::get_if<std::int32_t>(value))
            return *i;
        return std::nullopt;
    case SettingBinding::Kind::Float:
    case SettingBinding::Kind::IntAsFloat: {
        const auto* bytes = std::get_if<SettingsStore::Binary>(value);
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        float f;
        std::memcpy(&f, bytes->data(), 4);
        return b.kind == SettingBinding::Kind::IntAsFloat ? std::trunc(double(f)) : double(f);
    }
    case SettingBinding::Kind::Double: {
        const auto* bytes = std::get_if<SettingsStore::Binary>(value);
        if (!bytes || bytes->size() != 8)
            return std::nullopt;
        double d;
        std::memcpy(&d, bytes->data(), 8);
        return d;
    }
    case SettingBinding::Kind::Text: break;
    }
    return std::nullopt;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A file with only the values that size buffers and index tables, so that most damage
// lands on one of them.
std::string SizingSeed() {
    const std::vector<std::string> names = {
        "RtaFFTlen",    "TfFFTlen",       "RtaSamplerate",       "TfSamplerate",          "RtaWinType",
        "TfWinType",    "PirMlsLength",   "PirLength",           "PirSampleRate",         "PirTrAcqLen",
        "PirNumAverages", "PirAnalysisFftLenght", "PirAnalysisSpectrumWindow", "SpectrumGenType", "MultitoneRes",
        "TranGenPulseSamples", "TranGenBurstCycles", "RtaFrSmoothing", "TranFrSmoothing", "CSDfftlen"};
    int page = 0;
    SettingsStore seed;
    for (const SettingBinding& b : AllBindings(&page))
        if (b.kind == SettingBinding::Kind::Int && std::find(names.begin(), names.end(), b.name) != names.end())
            seed.WriteProfileInt(b.section, b.name, *static_cast<const int*>(b.field));
    seed.WriteProfileFloat("Devices", "ADDAtransientsIdx", 2);
    seed.WriteProfileFloat("Settings", "GenSineFr", 1000);
    seed.WriteProfileFloat("Settings", "CSDriseTime", 0.2f);
    seed.WriteProfileDouble("Settings", "Oct3SplMagnTop", 100);
    return seed.Print();
}

ReaderCase SettingsRow(const SettingsStore& start) {
    ReaderCase row;
    row.name = "settings file";
    int page = 0;
    SettingsStore whole;
    SaveAll(whole, &page);
    row.seeds = {whole.Print(), SizingSeed()};
    row.headerBytes = 64;
    // Most damage lands on a line the parser then skips, or on a value its table still holds.
    row.minRefusedShare = 0.01;
    row.read = [&start](const std::string& text) {
        RecordingMessages messages; // a damaged curve file name may show its loader's message
        int page = 0;
        LoadAll(start, &page);
        const std::vector<SettingBinding> bindings = AllBindings(&page);
        std::vector<double> before(bindings.size());
        for (std::size_t i = 0; i < bindings.size(); ++i)
            before[i] = FieldValue(bindings[i]);

        SettingsStore store;
        store.Parse(text);
        LoadAll(store, &page);

        ReadOutcome outcome;
        outcome.accepted = true;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const SettingBinding& b = bindings[i];
            if (b.kind == SettingBinding::Kind::Text)
                continue;
            const double now = FieldValue(b);
            if (!SettingValueAllowed(b, now)) {
                outcome.problem = std::string(b.name) + " loaded outside its table: " + std::to_string(now);
                return outcome;
            }
            const std::optional<double> stored = StoredNumber(store, b);
            if (stored && !Same(*stored, now)) {
                // not taken: it must have kept its start value (names the load derives or
                // fixes itself are left to their own tests)
                outcome.accepted = false;
                if (!Same(now, before[i]) && std::strcmp(b.name, "LastPirMeasurementMode") != 0 &&
                    std::strcmp(b.name, "MultitoneUseFilter") != 0 && std::strcmp(b.name, "UseMicComp") != 0 &&
                    std::strcmp(b.name, "UseMicSpectrumComp") != 0 && std::strcmp(b.name, "UseMouthFRComp") != 0 &&
                    std::strcmp(b.name, "Four1ViewThickLines") != 0) {
                    outcome.problem = std::string(b.name) + " refused but not at its start value";
                    return outcome;
                }
            }
        }
        return outcome;
    };
    return row;
}

}  // namespace

TEST(SettingsMutations, SettingsFile) {
    // The records at their start values, kept as a file to return to before every read.
    InitRtaSettings();
    InitTfSettings();
    InitFrViewSettings();
    InitFour2ViewSettings();
    InitFour1ViewSettings();
    SettingsStore start;
    int page = 0;
    SaveAll(start, &page);
    ExpectReaderSurvivesMutations(SettingsRow(start), 2000);
    RecordingMessages quiet;
    LoadAll(start, &page);
}

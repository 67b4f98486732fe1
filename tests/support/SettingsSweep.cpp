// tests/support/SettingsSweep.cpp — the judge of one damaged settings file.
#include "support/SettingsSweep.h"

#include "support/RecordingMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The number the file holds for a binding, when it holds one of the binding's kind.
std::optional<double> StoredNumber(const SettingsStore& store, const SettingBinding& b) {
    const SettingsStore::Value* value = store.Find(b.section, b.name);
    if (!value)
        return std::nullopt;
    switch (b.kind) {
    case SettingBinding::Kind::Int:
        // An entry of another type counts as not held, so the sweep does not expect the field to
        // match it.
        if (const auto* i = std::get_if<std::int32_t>(value))
            return *i;
        return std::nullopt;
    case SettingBinding::Kind::Float:
    case SettingBinding::Kind::IntAsFloat: {
        const auto* bytes = std::get_if<SettingsStore::Binary>(value);
        // The size is checked before the copy, so a blob that damage made shorter or longer is
        // never read as a number.
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        float f;
        std::memcpy(&f, bytes->data(), 4);
        // The field behind IntAsFloat is an int, so the stored fraction is dropped toward zero
        // before comparing: 2.9 becomes 2 and -2.9 becomes -2. Truncating as a double keeps NaN
        // and huge values defined, where a cast to int would not be.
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

// NaN differs from itself under ==, so without the second test a NaN that was stored and loaded
// unchanged would count as refused.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

double SettingFieldValue(const SettingBinding& b) {
    switch (b.kind) {
    case SettingBinding::Kind::Int:
    // The kind alone decides which type the field pointer is read as, so it must match the
    // variable the binding points to.
    case SettingBinding::Kind::IntAsFloat: return *static_cast<const int*>(b.field);
    case SettingBinding::Kind::Float: return *static_cast<const float*>(b.field);
    case SettingBinding::Kind::Double: return *static_cast<const double*>(b.field);
    case SettingBinding::Kind::Text: break;
    }
    return 0;
}

std::string TableBoundSeed(const std::vector<SettingBinding>& bindings) {
    std::vector<SettingBinding> bound;
    // One finite limit is enough to keep a binding: low 0 with high 1e308 passes on its low side.
    for (const SettingBinding& b : bindings)
        if (b.kind != SettingBinding::Kind::Text && (b.low > -1e308 || b.high < 1e308 || !b.oneOf.empty()))
            bound.push_back(b);
    SettingsStore seed;
    SaveBindings(seed, bound);
    return seed.Print();
}

ReaderCase SettingsSweepRow(const SettingsSweep& sweep, const SettingsStore& start, std::vector<std::string> seeds) {
    ReaderCase row;
    row.name = sweep.name;
    row.seeds = std::move(seeds);
    row.headerBytes = 64;
    // Most damage lands on a line the parser then skips, or on a value its table still holds.
    row.minRefusedShare = 0.01;
    // The sweep is copied but `start` is held by reference, so the store must outlive the returned
    // row.
    row.read = [sweep, &start](const std::string& text) {
        RecordingMessages messages; // a damaged curve file name may show its loader's message
        // Reloading the start values first keeps one damaged copy's values from leaking into the
        // next read.
        sweep.load(start);
        const std::vector<SettingBinding> bindings = sweep.bindings();
        std::vector<double> before(bindings.size());
        for (std::size_t i = 0; i < bindings.size(); ++i)
            before[i] = SettingFieldValue(bindings[i]);

        SettingsStore store;
        store.Parse(text);
        sweep.load(store);

        ReadOutcome outcome;
        outcome.accepted = true;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const SettingBinding& b = bindings[i];
            if (b.kind == SettingBinding::Kind::Text)
                continue;
            const double now = SettingFieldValue(b);
            // This runs before the file is consulted, so it also covers derived values and those
            // the file lacks.
            if (!SettingValueAllowed(b, now)) {
                outcome.problem = std::string(b.section) + "/" + b.name + " loaded outside its table: " +
                                  std::to_string(now);
                return outcome;
            }
            const std::optional<double> stored = StoredNumber(store, b);
            // With a start value of 5 and a table up to 100, a stored 900 must leave 5 in the
            // field; a field clamped to 100 is reported as a problem.
            if (stored && !Same(*stored, now)) {
                outcome.accepted = false; // not taken: it must have kept its start value
                // The match is on the name alone, so a derived name is excused in every section.
                const bool derived = std::find(sweep.derivedNames.begin(), sweep.derivedNames.end(), b.name) !=
                                     sweep.derivedNames.end();
                if (!derived && !Same(now, before[i])) {
                    outcome.problem = std::string(b.section) + "/" + b.name + " refused but not at its start value";
                    return outcome;
                }
            }
        }
        return outcome;
    };
    return row;
}

// core/SettingBinding.cpp — reading and writing bound fields through the settings store.
#include "core/SettingBinding.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <cmath>

// Moves values between typed fields and the settings store, driven by a list of bindings that each
// pair a section and name with an untyped field pointer. On load, each number read passes through
// SettingValueAllowed and reaches its field only when accepted, so one refused value does not
// disturb the rest; saving writes the fields in list order without that check. The kind alone
// decides how the pointer is cast, so it must match the field's real type.
bool SettingValueAllowed(const SettingBinding& b, double value) {
    if (b.kind == SettingBinding::Kind::Text)
        return true;
    // NaN compares false with both bounds and would slip through the range test alone, hence the
    // finite test.
    if (!std::isfinite(value) || value < b.low || value > b.high)
        return false;
    if (b.oneOf.empty())
        return true;
    return std::find(b.oneOf.begin(), b.oneOf.end(), value) != b.oneOf.end();
}

void LoadBindings(const SettingsStore& store, const std::vector<SettingBinding>& bindings) {
    using Kind = SettingBinding::Kind;
    for (const SettingBinding& b : bindings) {
        switch (b.kind) {
        case Kind::Int: {
            int& field = *static_cast<int*>(b.field);
            const int stored = store.GetProfileInt(b.section, b.name, field);
            if (SettingValueAllowed(b, stored))
                field = stored;
            break;
        }
        case Kind::Float: {
            float& field = *static_cast<float*>(b.field);
            // The float is widened to double for the range test. A stored 0.1f becomes about
            // 0.1000000015 and fails an upper bound of 0.1, so bounds are best chosen as values a
            // float holds exactly.
            const float stored = store.GetProfileFloat(b.section, b.name, field);
            if (SettingValueAllowed(b, stored))
                field = stored;
            break;
        }
        case Kind::Double: {
            double& field = *static_cast<double*>(b.field);
            const double stored = store.GetProfileDouble(b.section, b.name, field);
            if (SettingValueAllowed(b, stored))
                field = stored;
            break;
        }
        case Kind::Text: {
            std::string& field = *static_cast<std::string*>(b.field);
            field = store.GetProfileString(b.section, b.name, field);
            break;
        }
        case Kind::IntAsFloat: {
            int& field = *static_cast<int*>(b.field);
            // The table is tested against the truncated number, the one the field would receive: a
            // stored 2.7 is checked as 2 and loads as 2.
            const float stored = store.GetProfileFloat(b.section, b.name, static_cast<float>(field));
            // A value no int can hold keeps the start value rather than overflowing.
            if (std::isfinite(stored) && std::fabs(stored) < 2.0e9f && SettingValueAllowed(b, std::trunc(stored)))
                field = static_cast<int>(stored);
            break;
        }
        }
    }
}

void SaveBindings(SettingsStore& store, const std::vector<SettingBinding>& bindings) {
    using Kind = SettingBinding::Kind;
    for (const SettingBinding& b : bindings) {
        switch (b.kind) {
        case Kind::Int: store.WriteProfileInt(b.section, b.name, *static_cast<int*>(b.field)); break;
        case Kind::Float: store.WriteProfileFloat(b.section, b.name, *static_cast<float*>(b.field)); break;
        case Kind::Double: store.WriteProfileDouble(b.section, b.name, *static_cast<double*>(b.field)); break;
        case Kind::Text: store.WriteProfileString(b.section, b.name, *static_cast<std::string*>(b.field)); break;
        case Kind::IntAsFloat:
            // A float holds whole numbers exactly up to 16,777,216; a larger int may be rounded
            // here.
            store.WriteProfileFloat(b.section, b.name, static_cast<float>(*static_cast<int*>(b.field)));
            break;
        }
    }
}

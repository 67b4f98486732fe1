// ir/ScaleModelEdits.cpp — limits and reading of the scale-model dialog's edits.
#include "ir/ScaleModelEdits.h"

#include "core/MeterSettingsRecords.h"
#include "ui/EditChecks.h"

#include <cstdio>

const ScaleModelEdit kScaleModelEdits[6] = {
    {1556, -100, 100, &ScaleModelSettings::ModelTemperature},
    {1557, 1, 100, &ScaleModelSettings::ModelHumidity},
    {1560, 1, 10000, &ScaleModelSettings::Scaling},
    {1558, -100, 100, &ScaleModelSettings::TargetTemperature},
    {1559, 1, 100, &ScaleModelSettings::TargetHumidity},
    {1561, 0.001, 100, &ScaleModelSettings::ReferenceDistance},
};

std::string ScaleModelEditText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    // The user's locale may write a decimal comma; the edits read the "C" form.
    for (char* c = text; *c; ++c)
        if (*c == ',')
            *c = '.';
    return text;
}

int ReadScaleModelEdits(const std::string (&texts)[6], ScaleModelSettings* settings, std::string* message) {
    ScaleModelSettings read = *settings;
    for (int i = 0; i < 6; ++i) {
        const ScaleModelEdit& edit = kScaleModelEdits[i];
        if (!ReadNumberEdit(texts[i], edit.low, edit.high, &(read.*edit.field), message))
            return i;
    }
    *settings = read;
    return -1;
}

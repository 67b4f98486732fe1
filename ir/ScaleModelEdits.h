// ir/ScaleModelEdits.h — the six number edits of the scale-model dialog: their controls,
// texts, limits and how typed text goes back into the scale-model settings (no wx).
#pragma once

#include <string>

struct ScaleModelSettings;

struct ScaleModelEdit {
    int control;
    double low;
    double high;
    double ScaleModelSettings::*field;
};

// In the order the dialog checks them. The target temperature has the model temperature's
// range: at or below absolute zero the air model has no value.
extern const ScaleModelEdit kScaleModelEdits[6];

// "%.15g" of a stored value, as the edits show it.
std::string ScaleModelEditText(double value);

// Reads every edit (texts[i] belongs to kScaleModelEdits[i]) into `settings`. On the first
// text that is no number or lies outside its limits returns its index, with the refusal in
// `message` and `settings` untouched; -1 when all were taken.
int ReadScaleModelEdits(const std::string (&texts)[6], ScaleModelSettings* settings, std::string* message);

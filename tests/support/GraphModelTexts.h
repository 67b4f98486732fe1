// tests/support/GraphModelTexts.h — every text a graph model writes once it is laid out: the
// title, the labels of both axes and the read-outs, for the mutation sweep's downstream step.
#pragma once

#include "ui/GraphModel.h"

#include <string>
#include <vector>

// Lays the model out in an ordinary window and appends what it would write there.
template <class Model>
void AppendGraphTexts(Model& model, std::vector<std::string>* texts) {
    model.ComputeMargins(IntRect{0, 0, 900, 600}, 60, 14);
    texts->push_back(model.TitleText());
    for (const AxisTick& tick : model.XAxisTicks()) texts->push_back(tick.label);
    for (const AxisTick& tick : model.YAxisTicks()) texts->push_back(tick.label);
    for (const std::string& readout : model.ReadoutTexts()) texts->push_back(readout);
}

// fr/GatedFrGraphModel.cpp — frequency steps, keys and the unresolved band of the gated-response graphs.
#include "fr/GatedFrGraphModel.h"

#include "ui/AxisHelpers.h"

// Turns steps from the controls and arrow keys into changes of the frequency limits, level axis or
// cursor, returning whether anything changed. An accepted limit goes into both the model and the
// settings record, which must outlive the model.
GatedFrGraphModel::GatedFrGraphModel(FrViewSettings* settings)
    : settings_(settings), timeBandwidth_(settings->TimeBandwidth != 0) {}

bool GatedFrGraphModel::StepLowFrequency(int dir) {
    if (!StepLowFrequencyLimit(&lowFrequency_, highFrequency_, dir))
        return false;
    settings_->LowFr = lowFrequency_;
    return true;
}

bool GatedFrGraphModel::StepHighFrequency(int dir) {
    if (!StepHighFrequencyLimit(&highFrequency_, lowFrequency_, dir))
        return false;
    settings_->HighFr = highFrequency_;
    return true;
}

bool GatedFrGraphModel::OnKey(CursorKey key, bool ctrl) {
    switch (key) {
    case CursorKey::Left: return StepCursor(-1);
    case CursorKey::Right: return StepCursor(1);
    case CursorKey::Up: return ctrl ? StepGraphRange(-1) : StepGraphTop(1);
    case CursorKey::Down: return ctrl ? StepGraphRange(1) : StepGraphTop(-1);
    }
    return false;
}

bool GatedFrGraphModel::BandBelow(float limit, bool hasData, int* x0, int* x1) const {
    // Equality gives no band: with a low limit of 20, a `limit` of 20 returns false and leaves x0
    // and x1 untouched, while 100 marks the left edge up to 100 Hz.
    if (timeBandwidth_ || !hasData || !(lowFrequency_ < limit))
        return false;
    *x0 = layout_.plot.left;
    *x1 = FrequencyToX(limit);
    return true;
}

// room/EnergyDecayView.h — the energy decay graph window ("GraphCtrlClass" in the family):
// the decay and energy curves of one band over time, with the cursor and marker of the user
// decay range and the F11 box of the tail's level.
#pragma once

#include "room/EnergyDecayGraphModel.h"
#include "ui/GraphWindow.h"

#include <string>

// Holds the model so that it exists before the window that draws it.
struct EnergyDecayModelHolder {
    EnergyDecayGraphModel decayModel;
};

class CRevView : private EnergyDecayModelHolder, public CGraphWindow {
public:
    CRevView(wxWindow* parent, wxWindowID id);

    EnergyDecayGraphModel& Decay() { return decayModel; }
    const EnergyDecayGraphModel& Decay() const { return decayModel; }

    void SetData(const PirHeader& header, const float* samples);
    void Compute(const float* samples) { decayModel.Compute(samples); }
    void SetBwColors() { UseBwColors(); }
    void SetNormalColors() { UseNormalColors(); }
    void ApplyLineStyles() { UpdatePens(); }
    void ShowTailLevels();

    void SetFileName(const std::string& name) { fileName_ = name; }
    std::string DocumentTitle() const override { return fileName_; }

protected:
    // The energy curve first, the decay curve over it.
    void DrawCurve(wxDC& dc) override;

private:
    void OnKeyDown(wxKeyEvent& event);

    std::string fileName_;
};

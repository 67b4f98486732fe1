// ir/PirFlowPage.h — the window every page of the measurement sheet builds on: Record,
// Generate, Default, the peak meter and "Close after recording", the settings locked while
// measuring, the engine's messages, and the flow's waits as a timer, all forwarded to one
// PirPageFlow. A page adds its own controls and its steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "core/SettingsRecords.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirPageFlow.h"

class wxCheckBox;
class wxToggleButton;
class CPeakMeter;

class CPirFlowPage : public CPirMeasPage, protected PirPageView {
public:
    ~CPirFlowPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    // From Record to the finished or dropped measurement, the waits before it included.
    bool Measuring() const { return flow_->Measuring(); }
    PirFlowState FlowState() const { return flow_->State(); }

    // The engine's messages.
    void OnBlockReady();
    void OnMeasurementDone();
    void OnPeakLevel();

protected:
    // The controls the base drives. `generate` is null on a page without a generator;
    // `locked` are disabled while measuring (EnableControls).
    struct SharedControls {
        wxToggleButton* record = nullptr;
        wxToggleButton* generate = nullptr;
        CPeakMeter* meter = nullptr;
        wxCheckBox* closeAfter = nullptr;
        std::vector<wxWindow*> locked;
    };

    // First thing in a page's constructor: the page's steps, owned by the base from here on
    // (the engine may write into them until the base closes the streams).
    void SetSteps(std::unique_ptr<PirPageSteps> steps);
    // Once the controls exist: binds Record, Generate, Default and the engine's messages.
    void UseControls(SharedControls controls);

    PirPageFlow& Flow() { return *flow_; }

    // The page's own parts: its copy of the live settings record, and its controls.
    virtual PirMeasurementSettings& Settings() = 0;
    virtual void ReadControls() = 0;  // the controls into Settings()
    virtual void ShowSettings(const PirMeasurementSettings& settings) = 0;
    virtual void EnableControls(bool enable);

    // What the base does with them; a page adds what is its own.
    virtual void LoadSettings();      // on activation: the live settings, shown
    virtual void StoreSettings();     // on leaving: the controls, into the live settings
    virtual bool ReadForRecord();     // Record pressed: false refuses (the page said why)
    virtual void ShowDefaults();      // Default pressed: the default settings, shown

    // PirPageView.
    void CallBackAfter(int ms) override;
    void CancelCallBack() override;
    void ShowMeasuring(bool measuring) override;
    void ShowLevels(float left, float right) override;
    void ResetPeakHold() override;
    void ShowProgress(const std::string&) override {}
    void ResultDelivered() override;

private:
    void OnRecord(wxCommandEvent& event);
    void OnGenerate(wxCommandEvent& event);

    std::unique_ptr<PirPageSteps> steps_;
    std::unique_ptr<PirPageFlow> flow_;
    SharedControls controls_;
    wxTimer waitTimer_;
};

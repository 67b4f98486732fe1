// ir/NoisePage.h — the periodic noise page of the measurement sheet (dialog 1310): the
// noise generator, the recorder with time- or frequency-domain averaging, and the
// finished response for the sheet's opener.
#pragma once

#include "ir/NoisePageSteps.h"
#include "ir/PirFlowPage.h"
#include "ir/PirPageControls.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids of dialog 1310.
enum NoisePageId {
    IDD_NOISE_PAGE = 1310,
    IDC_NOISE_LENGTH = 1122,
    IDC_NOISE_RATE = 1000,
    IDC_NOISE_SPECTRUM = 1124,
    IDC_NOISE_VOLUME = 1118,
    IDC_NOISE_PINK_CUTOFF = 1308,
    IDC_NOISE_GENERATE = 1123,
    IDC_NOISE_CHANNEL = IDC_PIR_CHANNEL,
    IDC_NOISE_DUAL = IDC_PIR_SECOND_CHANNEL,
    IDC_NOISE_INVERT = IDC_PIR_INVERT,
    IDC_NOISE_AVERAGES = IDC_PIR_AVERAGES,
    IDC_NOISE_FR_AVERAGING = 1315,
    IDC_NOISE_FILTER = 1126,
    IDC_NOISE_RECORD = 1125,
    IDC_NOISE_DEFAULT = IDC_PIR_DEFAULT,
    IDC_NOISE_TIME_CONSTANT = IDC_PIR_TIME_CONSTANT,
    IDC_NOISE_PEAK_METER = IDC_PIR_PEAK_METER,
    IDC_NOISE_CLOSE_AFTER = IDC_PIR_CLOSE_AFTER,
};

class CNoisePage : public CPirFlowPage {
public:
    // `parent` is the sheet's book control.
    explicit CNoisePage(wxWindow* parent);

    int BlockCount() const { return steps_->Recorder.BlockCount; }
    int FirstRecordWait() const { return steps_->Recorder.FirstRecordWait; }

private:
    PirMeasurementSettings& Settings() override { return steps_->Recorder.Settings; }
    void ReadControls() override;
    void ShowSettings(const PirMeasurementSettings& settings) override;
    void EnableControls(bool enable) override;
    void LoadSettings() override;
    void StoreSettings() override;

    void ShowTimeConstant();
    void OnListChanged(bool updateTime, bool rateChanged);

    NoisePageSteps* steps_ = nullptr;  // owned by the base

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* spectrum_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxTextCtrl* pinkCutoff_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* dual_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* frAveraging_ = nullptr;
    wxCheckBox* filter_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};

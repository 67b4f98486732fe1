// ir/NoisePage.h — the periodic noise page of the measurement sheet (dialog 1310): the
// noise generator, the recorder with time- or frequency-domain averaging, and the
// finished response for the sheet's opener.
#pragma once

#include "ir/NoiseMeasurement.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirPageControls.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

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

class CNoisePage : public CPirMeasPage {
public:
    // `parent` is the sheet's book control.
    explicit CNoisePage(wxWindow* parent);
    ~CNoisePage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    // The engine's messages.
    void OnBlockReady();
    void OnMeasurementDone();
    void OnPeakLevel();

    int BlockCount() const { return recorder_.BlockCount; }
    int FirstRecordWait() const { return recorder_.FirstRecordWait; }
    bool Measuring() const { return measuring_; }

private:
    void ReadControls();
    void SetControls(const PirMeasurementSettings& settings);
    void EnableControls(bool enable);
    void ShowTimeConstant();
    void FinishMeasurement();

    void OnGenerate(wxCommandEvent& event);
    void OnRecord(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnDualClicked(wxCommandEvent& event);
    void OnListChanged(bool updateTime, bool rateChanged);

    NoiseRecorder recorder_;
    bool measuring_ = false;  // between a started recording and its finish

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* spectrum_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxTextCtrl* pinkCutoff_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* dual_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* frAveraging_ = nullptr;
    wxCheckBox* filter_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxButton* default_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};

// ir/MlsPage.h — the MLS page of the measurement sheet (dialog 1082): the MLS generator,
// the recorder with its averaging, and the finished response for the sheet's opener.
#pragma once

#include "ir/MlsMeasurement.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirPageControls.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

// Control ids of dialog 1082.
enum MlsPageId {
    IDD_MLS_PAGE = 1082,
    IDC_MLS_LENGTH = 1102,
    IDC_MLS_RATE = 1000,
    IDC_MLS_VOLUME = 1277,
    IDC_MLS_TIME_CONSTANT = IDC_PIR_TIME_CONSTANT,
    IDC_MLS_GENERATE = 1108,
    IDC_MLS_CHANNEL = IDC_PIR_CHANNEL,
    IDC_MLS_TWO_CHANNELS = IDC_PIR_SECOND_CHANNEL,
    IDC_MLS_INVERT = IDC_PIR_INVERT,
    IDC_MLS_AVERAGES = IDC_PIR_AVERAGES,
    IDC_MLS_RECORD = 1107,
    IDC_MLS_DEFAULT = IDC_PIR_DEFAULT,
    IDC_MLS_PEAK_METER = IDC_PIR_PEAK_METER,
    IDC_MLS_CLOSE_AFTER = IDC_PIR_CLOSE_AFTER,
};

class CMlsPage : public CPirMeasPage {
public:
    // `parent` is the sheet's book control.
    explicit CMlsPage(wxWindow* parent);
    ~CMlsPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    // The engine's messages.
    void OnBlockReady();
    void OnMeasurementDone();
    void OnPeakLevel();

    int BlockCount() const { return recorder_.BlockCount; }
    int FirstRecordWait() const { return recorder_.FirstRecordWait; }
    bool Averaging() const { return averaging_; }

private:
    void ReadControls();
    void SetControls(const PirMeasurementSettings& settings);
    void EnableControls(bool enable);
    void ShowTimeConstant();

    void OnGenerate(wxCommandEvent& event);
    void OnRecord(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnLengthChanged(wxCommandEvent& event);
    void OnRateChanged(wxCommandEvent& event);
    void OnVolumeChanged(wxCommandEvent& event);
    void OnListChanged(bool lengthOrRate);

    MlsRecorder recorder_;
    bool averaging_ = false;  // between a started averaging and its finish

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* twoChannels_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxButton* default_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};

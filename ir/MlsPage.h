// ir/MlsPage.h — the MLS page of the measurement sheet (dialog 1082): the MLS generator,
// the recorder with its averaging, and the finished response for the sheet's opener.
#pragma once

#include "ir/MlsPageSteps.h"
#include "ir/PirFlowPage.h"
#include "ir/PirPageControls.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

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

class CMlsPage : public CPirFlowPage {
public:
    // `parent` is the sheet's book control.
    explicit CMlsPage(wxWindow* parent);

    int BlockCount() const { return steps_->Recorder.BlockCount; }
    int FirstRecordWait() const { return steps_->Recorder.FirstRecordWait; }
    bool Averaging() const { return Measuring(); }

private:
    PirMeasurementSettings& Settings() override { return steps_->Recorder.Settings; }
    void ReadControls() override;
    void ShowSettings(const PirMeasurementSettings& settings) override;
    void LoadSettings() override;

    void ShowTimeConstant();
    void OnListChanged(bool lengthOrRate);

    MlsPageSteps* steps_ = nullptr;  // owned by the base

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxStaticText* timeConstant_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxCheckBox* twoChannels_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxCheckBox* closeAfter_ = nullptr;
};

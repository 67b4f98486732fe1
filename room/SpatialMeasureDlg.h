// room/SpatialMeasureDlg.h — "Measurement of Spatial Acoustical Parameters" (dialog 276):
// measures a response pair itself, one per input, with periodic pink noise and synchronous
// averaging, and shows IACC or LF / LFC of it in the spatial-parameter table.
#pragma once

#include "core/MeterSettingsRecords.h"
#include "room/SpatialTableDlg.h"

class CPeakMeter;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

enum SpatialMeasureDlgId : int {
    IDD_SPATIAL_MEASURE = 276,
    IDC_SM_RATE = 1000,
    IDC_SM_VOLUME = 1118,
    IDC_SM_SEQUENCE = 1122,
    IDC_SM_CHANNEL_DIFFERENCE = 1507,
    IDC_SM_AVERAGES = 1017,
    IDC_SM_CUTOFF = 1308,
    IDC_SM_PERIOD = 1105,
    IDC_SM_PEAK = 1115,
    IDC_SM_GENERATE = 1123,
    IDC_SM_RECORD = 1125,
    IDC_SM_DEFAULT = 1111,
};

class CSpatialMeasureDlg : public CSpatialTableDlg {
public:
    explicit CSpatialMeasureDlg(wxWindow* parent);
    ~CSpatialMeasureDlg() override;

    const SpatialMeasureSettings& Settings() const { return settings_; }
    const PirHeader& MeasuredHeader() const { return header_; }
    int Periods() const { return periods_; }
    bool DataPresent() const { return dataPresent_; }
    bool Recording() const { return recording_; }

    wxChoice* RateList() const { return rate_; }
    wxChoice* VolumeList() const { return volume_; }
    wxChoice* SequenceList() const { return sequence_; }
    wxTextCtrl* AveragesEdit() const { return averages_; }
    wxTextCtrl* CutoffEdit() const { return cutoff_; }
    wxTextCtrl* ChannelDifferenceEdit() const { return channelDifference_; }
    wxStaticText* PeriodText() const { return period_; }
    wxToggleButton* GenerateButton() const { return generate_; }
    wxToggleButton* RecordButton() const { return record_; }

    // The controls and commands, also called directly by tests.
    void ReadControls();
    void SetGenerate(bool on);
    void SetRecord(bool on);
    void RestoreDefaults();
    void OnListChanged(int control);
    void Ok();
    void Cancel();
    // The window's close box: true when the dialog may close now.
    bool CloseBox();

    // The engine's messages.
    void OnBlockReady();
    void OnPeaks();
    void OnFinished();

private:
    bool StartGenerator();
    void ShowControls(const SpatialMeasureSettings& settings);
    void EnableSetup(bool enable);
    void CloseStreams();
    void Finish(int code);

    SpatialMeasureSettings settings_;
    PirHeader header_{};
    int periods_ = 0;
    float leftPeak_ = 1e-5f;
    float rightPeak_ = 1e-5f;
    bool dataPresent_ = false;
    bool recording_ = false;

    wxChoice* rate_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxChoice* sequence_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxTextCtrl* cutoff_ = nullptr;
    wxTextCtrl* channelDifference_ = nullptr;
    wxStaticText* period_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxToggleButton* record_ = nullptr;
    CPeakMeter* meter_ = nullptr;
};

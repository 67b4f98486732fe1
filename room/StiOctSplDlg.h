// room/StiOctSplDlg.h — "Measurement of speech and noise levels for STI estimation"
// (dialog 353): the live octave levels of speech and noise from one input, their graph,
// their files, and the hand-over to the STI corrections.
#pragma once

#include "audio/MeterDlgBase.h"
#include "room/StiOctSplMeter.h"

class CStaticFontColor;
class CStiOctSplView;
class wxCheckBox;
class wxChoice;
class wxStaticBox;
class wxTextCtrl;

enum StiOctSplDlgId : int {
    IDD_STI_OCT_SPL = 353,
    IDC_SOS_RECORD = 1287,
    IDC_SOS_STOP = 1257,
    IDC_SOS_RATE = 1000,
    IDC_SOS_INTG_TIME = 1490,
    IDC_SOS_SPEECH_TYPE = 1261,
    IDC_SOS_VOLUME = 1118,
    IDC_SOS_GENERATE = 1643,
    IDC_SOS_SPEECH_PLUS_NOISE = 1655,
    IDC_SOS_SIGNAL_GROUP = 1654,
    IDC_SOS_SIGNAL_LEVEL = 1427,
    IDC_SOS_NOISE_LEVEL = 1644,
    IDC_SOS_PEAK = 1115,
    IDC_SOS_GRAPH = 1642,
    IDC_SOS_TOP_SPIN = 1104,
    IDC_SOS_RANGE_SPIN = 1207,
    IDC_SOS_FIT = 1214,
    IDC_SOS_SET = 1215,
    IDC_SOS_THICK_GRID = 1629,
    IDC_SOS_BW = 1218,
    IDC_SOS_COPY = 1148,
    ID_SOS_OPEN = 57601,
    ID_SOS_SAVE = 57603,
    ID_SOS_EXPORT_TEXT = 37790,
    ID_SOS_IMPORT_NOISE = 37919,
    ID_SOS_COPY = 57634,
    ID_SOS_BW = 37545,
    ID_SOS_THICK_GRID = 37878,
    ID_SOS_AUDIO_DEVICES = 37792,
    ID_SOS_CALIBRATE = 37791,
    ID_SOS_COPY_WINDOW = 37736,
    ID_SOS_SAVE_WINDOW = 37866,
};

class CStiOctSplDlg : public CMeterDlgBase {
public:
    // `hasParent`: opened by an STI window, whose OK ("Apply to STI") hands the levels over.
    CStiOctSplDlg(wxWindow* parent, bool hasParent);
    ~CStiOctSplDlg() override;

    StiOctSplMeter& Meter() { return meter_; }
    CStiOctSplView* View() const { return view_; }
    CStaticFontColor* SignalText() const { return signalText_; }
    CStaticFontColor* NoiseText() const { return noiseText_; }

    // The commands, also called directly by tests; the file ones take the path chosen.
    void RecordReset();
    void Stop();
    void Ok();
    void Cancel();
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool ImportNoise(const std::string& path);
    bool ExportText(const std::string& path);
    void SetGenerateSpeech(bool on);
    void SetSignalIncludesNoise(bool on);
    void ToggleThickGrid();

    // What OK does without both levels: the message, and the window stays open.
    int BlocksProcessed() const { return blockCount_; }

    wxMenu* CreateFileMenu();
    wxMenu* CreateEditMenu();
    wxMenu* CreateSetupMenu();

protected:
    void OnMeterBlock(bool shortRead) override;
    std::string OverrunMessage() const override { return kStiMeterOverrunMessage; }
    void OnIdle() override;
    void BeforeDeviceDialog() override;

private:
    void ReadControls();
    void ShowLevels();
    void UpdateTitle();
    void UpdateSignalGroup();
    bool StartSpeechNoise();
    void StoreSettings(bool all);
    void CopyGraph();

    StiOctSplMeter meter_;
    bool hasParent_;
    int blockCount_ = 0;
    CStiOctSplView* view_ = nullptr;
    CStaticFontColor* signalText_ = nullptr;
    CStaticFontColor* noiseText_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxTextCtrl* intgTime_ = nullptr;
    wxChoice* speechType_ = nullptr;
    wxChoice* volume_ = nullptr;
    wxCheckBox* generate_ = nullptr;
    wxCheckBox* speechPlusNoise_ = nullptr;
    wxCheckBox* thickGrid_ = nullptr;
    wxStaticBox* signalGroup_ = nullptr;
};

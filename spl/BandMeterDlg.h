// spl/BandMeterDlg.h — what the band meters (octave SPL, third-octave SPL and loudness, the
// two input channels' levels) share on top of the live meter dialog: the four setup choices
// (frequency weighting, time weighting, sampling rate, user integration time) taken from
// and kept in the meter's settings record, Record/Reset, Stop, each block counted and the
// graph redrawn on every other one, pink noise, Open and Save of the meter's record with the
// title that names its file, and the close that keeps the choices.
//
// How a band meter is built on it:
//   1. Derive, and hand the constructor the fields its meter keeps the four choices in
//      (BandMeterChoices), the ids of the shared controls and commands (BandMeterIds) and
//      its record file (BandMeterFile). In the constructor, ReadChoices(settings record).
//   2. Lay out the setup column with AddChoiceRows and the buttons with NewRunButtonRow,
//      then BindBandMeterCommands and, once the controls exist, ShowChoices.
//   3. Implement the hooks (a one-microphone meter gets the record's and the block's from
//      CSplBandMeterDlg): StartRun, TakeBlock, ShowTexts, RedrawGraph, StoreSettings (with
//      KeepChoices for the four), and the record's LoadRecord, SaveRecord, RecordPath,
//      SetGraphFileName, LoadOverlay; ReadOwnControls for choices of its own.
#pragma once

#include "audio/MeterDlgBase.h"

#include <functional>
#include <string>

class wxButton;
class wxChoice;
class wxTextCtrl;

// Where a meter keeps the four choices (the fields of its headless meter, mostly).
struct BandMeterChoices {
    int* weighting;      // 'A', 'C' or 'Z'
    int* timeWeighting;  // 0 Slow, 1 Fast, 2 Impulse, 3 user time
    double* userTime;    // s, 1 .. 10000
    int* rate;           // 44100 or 48000
};

struct BandMeterIds {
    int weighting, timeWeighting, rate, userTime;  // the setup choices
    int record, stop, pinkNoise;                   // buttons
    int open, save, loadOverlay;                   // the record file's menu commands
    int audioDevices, calibrate;                   // the Setup menu's
};

// The meter's record file: its file dialog filter, extension ("oc3") and the title before
// the file name ("Octave SPL (name.oc1)").
struct BandMeterFile {
    const char* filter;
    const char* extension;
    const char* title;
};

class CBandMeterDlg : public CMeterDlgBase {
public:
    // The commands, also called directly by tests; the file ones take the path chosen.
    // Record/Reset: the choices read (a user time out of range refused with a warning),
    // kept for the run, and the measurement started.
    bool RecordReset();
    void Stop();
    // Stop, the choices to the settings, and close.
    void CloseAndStore();
    void StartPinkNoise();
    // A file that does not load leaves the record, the title and the graph's file name.
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    virtual bool LoadOverlay(const std::string& path) = 0;
    int BlocksProcessed() const { return blockCount_; }

protected:
    // `warnOnClose`: a user time out of range is also refused with a warning at the close
    // (the close goes on with the time the meter had).
    CBandMeterDlg(wxWindow* parent, wxWindowID id, const wxString& title, CLevelMeterEngine* engine,
                  const BandMeterChoices& choices, const BandMeterIds& ids, const BandMeterFile& file,
                  bool warnOnClose);

    // The four choices from a settings record, each brought into its range.
    template <class Record>
    void ReadChoices(const Record& s) {
        TakeChoices(s.Weighting, s.AveragingMode, double(s.UserIntegrationTime), s.SampleRate);
    }
    // What of the four a settings record takes: the time weighting when it changes, with the
    // user time at a Record/Reset, all four at the close.
    enum class Kept { TimeWeighting, ForRun, All };
    template <class Record>
    void KeepChoices(Record& s, Kept what) const {
        s.AveragingMode = *choices_.timeWeighting;
        if (what == Kept::TimeWeighting)
            return;
        s.UserIntegrationTime = decltype(s.UserIntegrationTime)(*choices_.userTime);
        if (what == Kept::ForRun)
            return;
        s.Weighting = *choices_.weighting;
        s.SampleRate = *choices_.rate;
    }

    // The setup column's rows of the four choices: weighting, time weighting, then the rate
    // and the user time (`userTimeFirst`: the user time before the rate).
    void AddChoiceRows(wxSizer* column, bool userTimeFirst);
    // "Record/Reset", "Stop", the pink noise button with `pinkLabel`, and "Close" when asked.
    wxBoxSizer* NewRunButtonRow(const char* pinkLabel, bool withClose);
    // The buttons, the choices, Enter (nothing), Escape and the close box (CloseAndStore),
    // Open, Save and Load as overlay, the device commands; the setup locked while running.
    void BindBandMeterCommands();
    // A menu command that asks where to write (proposing `name`) and hands the path to `write`.
    void BindExport(int menuId, const char* name, const char* filter, const char* extension,
                    std::function<void(const std::string&)> write);
    void ShowChoices();
    // The choices of the controls, the user time aside; then the meter's own.
    void ReadControls();
    // The user time of its edit when in range; otherwise false, with the warning if asked.
    bool ReadUserTime(bool warn);
    // The calibration offset of the microphone channel, in dB SPL.
    double MicSplOffset() const;

    // Starts the meter's run: configure the meter and StartMeter with its configuration.
    virtual bool StartRun() = 0;
    // The engine's levels of the block just taken into the record.
    virtual void TakeBlock() = 0;
    virtual void ShowTexts() = 0;
    virtual void RedrawGraph() = 0;
    virtual void StoreSettings(Kept what) = 0;
    virtual void ReadOwnControls() {}
    virtual bool LoadRecord(const std::string& path) = 0;
    virtual bool SaveRecord(const std::string& path) = 0;
    virtual std::string RecordPath() const = 0;
    virtual void SetGraphFileName(const std::string& name) = 0;

    void OnMeterBlock(bool shortRead) final;
    void OnIdle() override;

private:
    void TakeChoices(int weighting, int timeWeighting, double userTime, int rate);
    void UpdateTitle();

    BandMeterChoices choices_;
    BandMeterIds ids_;
    BandMeterFile file_;
    bool warnOnClose_;
    int blockCount_ = 0;
    wxChoice* weightingChoice_ = nullptr;
    wxChoice* timeWeightingChoice_ = nullptr;
    wxChoice* rateChoice_ = nullptr;
    wxTextCtrl* userTimeEdit_ = nullptr;
    wxButton* pinkNoise_ = nullptr;
};

// The one-microphone meters: their headless meter (`MeterT`) keeps the four choices and its
// record (`data`, with Load, Save and `path`), and takes a block's levels with the
// microphone channel's calibration offset.
template <class MeterT>
class CSplBandMeterDlg : public CBandMeterDlg {
public:
    MeterT& Meter() { return meter_; }

protected:
    CSplBandMeterDlg(wxWindow* parent, wxWindowID id, const wxString& title, const BandMeterIds& ids,
                     const BandMeterFile& file)
        : CBandMeterDlg(parent, id, title, &meter_.engine,
                        {&meter_.weighting, &meter_.timeWeighting, &meter_.userTime, &meter_.rate}, ids, file,
                        false) {}

    void TakeBlock() override { meter_.StoreBlockLevels(MicSplOffset()); }
    bool LoadRecord(const std::string& path) override { return meter_.data.Load(path); }
    bool SaveRecord(const std::string& path) override { return meter_.data.Save(path); }
    std::string RecordPath() const override { return meter_.data.path; }

    MeterT meter_;
};

// tests/support/SweepMeasurement.h — a single-channel logarithmic-sweep measurement made
// through the program's own measurement sheet on the sound server's driver, for the tests of
// whole-program roads that analyse what the loopback simulator's response measures as.
#pragma once

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasSheet.h"
#include "ir/SweepPage.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"

#include <wx/bookctrl.h>
#include <wx/tglbtn.h>

#include <functional>

// The driver of the server at `driverIndex`, float samples, and a sweep of `length` samples
// at `sampleRate` without averaging, centring or phase inversion, closing on recording.
inline void UseServerForLogSweep(int driverIndex, int length, int sampleRate) {
    SoundSetDriverType(1);
    AsioSetDevice(driverIndex, 0, 0);
    GetDeviceSettings()->PcmFormat = 5;
    GetDeviceSettings()->ADDAtransientsIdx = 0;
    PirMeasurementSettings& s = *GetPirMeasurementSettings();
    s.Length = length;
    s.SampleRate = sampleRate;
    s.SweepAverages = 1;
    s.LogFrSweep = 1;
    s.InputChannel = 0;
    s.DualChannel = 0;
    s.InvertPhase = 0;
    s.CentrePeak = 0;
    s.CloseOnRecording = 1;
    s.OutVolume = -6;
}

// `openSheet` opens the measurement sheet on its sweep page; the sweep is recorded and the
// sheet closes with the result. False when no result came within a minute.
inline bool MeasureWithSweepPage(const std::function<void()>& openSheet) {
    bool finished = false;
    wxTheApp->CallAfter([&] {
        CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
        if (!sheet)
            return;
        auto* page = dynamic_cast<CSweepPage*>(sheet->GetBookCtrl()->GetCurrentPage());
        if (!page) {
            sheet->EndModal(wxID_CANCEL);
            return;
        }
        auto* record = dynamic_cast<wxToggleButton*>(page->FindWindow(IDC_SWEEP_RECORD));
        record->SetValue(true);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, IDC_SWEEP_RECORD);
        toggle.SetEventObject(record);
        toggle.SetInt(1);
        record->HandleWindowEvent(toggle);
        finished = WaitUntil([&] { return page->ResultReady == 1; }, 60000);
        if (!finished && sheet->IsModal())
            sheet->EndModal(wxID_CANCEL);
    });
    openSheet();
    WaitUntilIdle();
    return finished;
}

// tests/support/SweepMeasurement.h — single-channel measurements made through the program's
// own measurement sheet (its logarithmic-sweep or its MLS page) on the sound server's
// driver, for the tests of whole-program roads that analyse what the loopback simulator's
// response measures as, repeated only while the server lost cycles.
#pragma once

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"
#include "ir/MlsPage.h"
#include "ir/PirMeasSheet.h"
#include "ir/SweepPage.h"
#include "support/GuiWait.h"
#include "support/MeasureUndisturbed.h"
#include "support/ModalDialogs.h"
#include "support/SoundServer.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The loopback simulator's "--fir" argument for the taps of `fir`.
inline std::string SimulatorFirArgument(const std::vector<double>& fir) {
    std::string argument;
    for (double v : fir) {
        char item[32];
        std::snprintf(item, sizeof item, "%.9g,", v);
        argument += item;
    }
    argument.pop_back();
    return argument;
}

// The driver of the server `server`, with float samples.
inline void UseServerDriver(const std::string& server) {
    SoundSetDriverType(1);
    AsioSetDevice(server, 0, 0);
    GetDeviceSettings()->PcmFormat = 5;
}

// One input channel, no phase inversion, the sheet closing on recording.
inline void MeasureOneChannelAndClose(PirMeasurementSettings& s, int sampleRate) {
    s.SampleRate = sampleRate;
    s.InputChannel = 0;
    s.DualChannel = 0;
    s.InvertPhase = 0;
    s.CloseOnRecording = 1;
}

// A sweep of `length` samples at `sampleRate` without averaging, centring or phase
// inversion, closing on recording, on the device chosen.
inline void UseLogSweep(int length, int sampleRate) {
    GetDeviceSettings()->ADDAtransientsIdx = 0;
    PirMeasurementSettings& s = *GetPirMeasurementSettings();
    MeasureOneChannelAndClose(s, sampleRate);
    s.Length = length;
    s.SweepAverages = 1;
    s.LogFrSweep = 1;
    s.CentrePeak = 0;
    s.OutVolume = -6;
}

// The server's driver and the sweep of UseLogSweep.
inline void UseServerForLogSweep(const std::string& server, int length, int sampleRate) {
    UseServerDriver(server);
    UseLogSweep(length, sampleRate);
}

// The server's driver and an MLS of `length` samples at `sampleRate`, one average, closing
// on recording.
inline void UseServerForMls(const std::string& server, int length, int sampleRate) {
    UseServerDriver(server);
    PirMeasurementSettings& s = *GetPirMeasurementSettings();
    MeasureOneChannelAndClose(s, sampleRate);
    s.MlsLength = length;
    s.NumAverages = 1;
}

// Presses (`on`) or releases the page's record button `recordId` as a click does.
inline void ToggleRecord(wxWindow& page, int recordId, bool on) {
    auto* record = dynamic_cast<wxToggleButton*>(page.FindWindow(recordId));
    record->SetValue(on);
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, recordId);
    toggle.SetEventObject(record);
    toggle.SetInt(on ? 1 : 0);
    record->HandleWindowEvent(toggle);
}

// `openSheet` opens the measurement sheet on a page of class Page; its record button
// (`recordId`) is pressed and `during` runs inside the sheet's loop; the sheet is then
// cancelled unless it closed. False when the sheet did not open on such a page.
template <typename Page>
bool RecordOnPage(const std::function<void()>& openSheet, int recordId, const std::function<void(Page&)>& during) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
        CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
        auto* page = sheet ? dynamic_cast<Page*>(sheet->GetBookCtrl()->GetCurrentPage()) : nullptr;
        if (!page) {
            if (sheet)
                sheet->EndModal(wxID_CANCEL);
            return;
        }
        ran = true;
        ToggleRecord(*page, recordId, true);
        during(*page);
        if (sheet->IsModal())
            sheet->EndModal(wxID_CANCEL);
    });
    openSheet();
    WaitUntilIdle();
    return ran;
}

// `openSheet` opens the measurement sheet on a page of class Page; `prepare` sets the page
// up, its record button (`recordId`) is pressed and the sheet closes with the result. False
// when the sheet did not open on such a page or no result came within `timeoutMs`.
template <typename Page>
bool MeasureWithPage(const std::function<void()>& openSheet, int recordId, const std::function<void(Page&)>& prepare,
                     int timeoutMs) {
    bool finished = false;
    wxTheApp->CallAfter([&] {
        CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
        if (!sheet)
            return;
        auto* page = dynamic_cast<Page*>(sheet->GetBookCtrl()->GetCurrentPage());
        if (!page) {
            sheet->EndModal(wxID_CANCEL);
            return;
        }
        if (prepare)
            prepare(*page);
        ToggleRecord(*page, recordId, true);
        finished = WaitUntil([&] { return page->ResultReady == 1; }, timeoutMs);
        if (!finished && sheet->IsModal())
            sheet->EndModal(wxID_CANCEL);
    });
    openSheet();
    WaitUntilIdle();
    return finished;
}

// A sweep recorded on the sheet `openSheet` opens; false when no result came within a
// minute.
inline bool MeasureWithSweepPage(const std::function<void()>& openSheet) {
    return MeasureWithPage<CSweepPage>(openSheet, IDC_SWEEP_RECORD, nullptr, 60000);
}

// An MLS recorded on the sheet `openSheet` opens, the page set to close the sheet after it;
// false when no result came within half a minute.
inline bool MeasureWithMlsPage(const std::function<void()>& openSheet) {
    return MeasureWithPage<CMlsPage>(openSheet, IDC_MLS_RECORD, [](CMlsPage& page) {
        dynamic_cast<wxCheckBox*>(page.FindWindow(IDC_MLS_CLOSE_AFTER))->SetValue(true);
    }, 30000);
}


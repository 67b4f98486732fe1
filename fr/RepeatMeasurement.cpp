// fr/RepeatMeasurement.cpp — the repeated measurement of the frequency-response windows.
#include "fr/RepeatMeasurement.h"

#include "ir/LastMeasurementPage.h"
#include "ir/MlsPage.h"
#include "ir/NoisePage.h"
#include "ir/PirMeasSheet.h"
#include "ir/ResponseHost.h"
#include "ir/SweepPage.h"

// Runs the measurement sheet modally and passes at most one record to the host, taken from the
// page that was active at OK. A missing host or a sheet closed without OK gives Cancelled and
// leaves the remembered page unchanged.
RepeatOutcome RepeatPirMeasurement(wxWindow* parent, IResponseHost* host) {
    if (!host)
        return RepeatOutcome::Cancelled;
    // A reference, so the assignment after OK updates the remembered page for the next call.
    int& lastPage = LastMeasurementPage();
    // A remembered index outside 0 to 2 opens the first page.
    CPirMeasSheet sheet("Impulse response measurement", parent, lastPage >= 0 && lastPage <= 2 ? lastPage : 0);
    auto* noise = new CNoisePage(sheet.GetBookCtrl());
    auto* sweep = new CSweepPage(sheet.GetBookCtrl());
    auto* mls = new CMlsPage(sheet.GetBookCtrl());
    sheet.AddPage(noise, "Periodic Noise");
    sheet.AddPage(sweep, "Sweep");
    sheet.AddPage(mls, "MLS");
    if (sheet.ShowModal() != wxID_OK)
        return RepeatOutcome::Cancelled;
    if (sheet.ActivePageIndex >= 0 && sheet.ActivePageIndex <= 2)
        lastPage = sheet.ActivePageIndex;
    // The pages are children of the sheet's book, so their results must be handed over before the
    // sheet is destroyed on return.
    for (CPirMeasPage* page :
         {static_cast<CPirMeasPage*>(noise), static_cast<CPirMeasPage*>(sweep), static_cast<CPirMeasPage*>(mls)})
        if (sheet.ActivePage == page && page->ResultReady == 1) {
            // The record exists nowhere else yet: the host marks the document modified.
            host->TakeMeasurement(page->ResultHeader, page->ResultSamples, page->MaxLeftPeak, page->MaxRightPeak);
            return RepeatOutcome::NewRecord;
        }
    return RepeatOutcome::NoNewRecord;
}

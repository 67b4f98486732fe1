// fr/FrWindowDocument.cpp — the repeated measurement, regating source and saving of the
// frequency-response windows.
#include "fr/FrWindowDocument.h"

#include "ir/LastMeasurementPage.h"
#include "ir/MlsPage.h"
#include "ir/NoisePage.h"
#include "ir/PirMeasSheet.h"
#include "ir/ResponseHost.h"
#include "ir/RtaDoc.h"
#include "ir/SweepPage.h"

// Connects the response windows with the document behind them. A repeated measurement runs the
// modal sheet and passes a new record to the host, HostGateSource pairs the document's samples
// with the host's cursor and marker, and SaveDocumentAs stores the document and notes its path.
RepeatOutcome RepeatPirMeasurement(wxWindow* parent, IResponseHost* host) {
    if (!host)
        return RepeatOutcome::Cancelled;
    int& lastPage = LastMeasurementPage();
    // An index outside 0..2 opens the first page.
    CPirMeasSheet sheet("Impulse response measurement", parent, lastPage >= 0 && lastPage <= 2 ? lastPage : 0);
    // The pages are children of the book, which deletes them with the sheet, so their results must
    // be taken before this function returns.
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
    // Only the page showing at OK counts; a result on another page is passed over.
    for (CPirMeasPage* page :
         {static_cast<CPirMeasPage*>(noise), static_cast<CPirMeasPage*>(sweep), static_cast<CPirMeasPage*>(mls)})
        if (sheet.ActivePage == page && page->ResultReady == 1) {
            // The record exists nowhere else yet: the host marks the document modified.
            host->TakeMeasurement(page->ResultHeader, page->ResultSamples, page->MaxLeftPeak, page->MaxRightPeak);
            return RepeatOutcome::NewRecord;
        }
    return RepeatOutcome::NoNewRecord;
}

GateSource HostGateSource(const CRtaDoc& document, const IResponseHost& host) {
    const PirHeader& h = document.Header;
    return {document.Samples, h.NumSamples, host.ResponseCursor(), host.ResponseMarker(), h.SampleRate, h.SampleRateKHz};
}

bool SaveDocumentAs(CRtaDoc& document, const std::string& path) {
    if (!document.OnSaveDocument(wxString::FromUTF8(path)))
        return false;
    // A document without a manager is still saved, just not listed.
    if (wxDocManager* manager = document.GetDocumentManager())
        manager->AddFileToHistory(wxString::FromUTF8(path));
    return true;
}

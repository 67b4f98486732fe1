// ir/RecordSpectrumCommand.cpp — the impulse-response view's two frequency-response commands
// on a signal record: the spectrum of the stretch at the cursor goes to the generator work
// buffer, and the window the program registered for it opens.
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirAnalysisOpeners.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RecordSpectrum.h"
#include "ir/RtaDoc.h"

bool CPirView::RecordSpectrumAvailable() const {
    const CRtaDoc* doc = Document();
    return doc && doc->Header.RecordKind == kRecordSignal && HasPirAnalysisOpener(kPirRecordSpectrumWindow);
}

bool CPirView::OpenRecordSpectrumIfSignal(bool smoothedCommand) {
    CRtaDoc* doc = Document();
    if (!doc || doc->Header.RecordKind != kRecordSignal)
        return false;
    float* power = GetGeneratorWorkBuffer();
    float* scratch = GetExcitationBuffer();
    if (!power || !scratch || !HasPirAnalysisOpener(kPirRecordSpectrumWindow))
        return true;
    const GateSource source{doc->Samples, model_.Count(), model_.Cursor(), ResponseMarker(), doc->Header.SampleRate,
                            doc->Header.SampleRateKHz};
    if (PrepareRecordSpectrum(source, *GetPirAnalysisSettings(), smoothedCommand, scratch, power))
        RunAnalysisWindow(kPirRecordSpectrumWindow);
    return true;
}

// room/StiOctSplGraphModel.cpp — the speech and noise octave-level graph's numbers.
#include "room/StiOctSplGraphModel.h"

#include "core/MeterSettingsRecords.h"
#include "platform/CLocaleText.h"

// Feeds the octave graph from an attached level record and words the cursor's read-out, while the
// level axis works directly on the top and range held in the settings.
StiOctSplGraphModel::StiOctSplGraphModel() {
    OctSplSettings* settings = GetOctSplSettings();
    BindLevelAxis(&settings->MagnTop, &settings->MagnRange);
}

void StiOctSplGraphModel::Attach(const CStiOctSplData* record) {
    // A null record is kept too, and ReadoutTexts then returns no lines.
    record_ = record;
    if (!record)
        return;
    SetBands(std::vector<double>(record->bandFreq, record->bandFreq + kStiOctBands), 1, 16, 20000);
    // The valid flags go in by address, so a level measured after Attach can appear without
    // attaching again.
    SetSeries({{record->signalLevel, &record->signalValid, {GraphPenRef::Plot1, 0}},
               {record->noiseLevel, &record->noiseValid, {GraphPenRef::Plot2, 0}}});
}

std::vector<std::string> StiOctSplGraphModel::ReadoutTexts() const {
    if (!record_)
        return {};
    const int band = CursorBand();
    std::string text = CFormat("Cursor: %7.1f Hz", record_->bandFreq[band]);
    if (record_->signalValid)
        text += CFormat(", Ls+n = %.2f dB", record_->signalLevel[band]);
    if (record_->noiseValid)
        text += CFormat(", Ln = %.2f dB", record_->noiseLevel[band]);
    return {text};
}

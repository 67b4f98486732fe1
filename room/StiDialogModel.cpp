// room/StiDialogModel.cpp — the STI, STIPA and STITEL windows' state and steps.
#include "room/StiDialogModel.h"

#include "room/StiLevels.h"
#include "room/StiReports.h"

#include <algorithm>

// Holds what a rating window edits and shows: the level fields, the correction flags and the
// calculator for the method. Initialise computes without corrections; Apply passes the fields to
// the process-wide arrays and computes again with them. The report is built on request from the
// calculator's results, the flags and those arrays.
StiDialogModel::StiDialogModel(StiMethod method) : method_(method) {
    switch (method) {
    case StiMethod::Sti: calc_ = std::make_unique<CStiCalc>(); break;
    case StiMethod::Stipa: calc_ = std::make_unique<CStipaCalc>(); break;
    case StiMethod::Stitel: calc_ = std::make_unique<CStitelCalc>(); break;
    }
    // The two field arrays have no initial values of their own, so they are filled here.
    ReloadFields();
}

const char* StiDialogModel::Title() const {
    return "Speech Transmission Index";
}

void StiDialogModel::Initialise(const PirHeader& header, const float* samples) {
    calc_->Setup(header, samples);
    // Stored before the rating check because ApplyButtonText reads it whether or not the response
    // can be rated.
    averages_ = header.NumAverages;
    if (!Rated())
        return;
    female = calc_->excitationType == 5 && calc_->speechType == 1;
    // The flags must match the arguments of Compute below, as the report takes the corrections
    // from them.
    noiseApplied = false;
    maskingApplied = false;
    calc_->Compute(false, false);
}

std::string StiDialogModel::BoxText() const {
    const std::string error = StiErrorText(*calc_);
    return error.empty() ? Report() : error;
}

std::string StiDialogModel::Report() const {
    if (!Rated())
        return {};
    const StiReportCorrections corrections{maskingApplied, noiseApplied, GetStiSpeechLevel(), GetStiSnr()};
    switch (method_) {
    // These casts rely on the constructor having created the calculator that belongs to method_.
    case StiMethod::Sti: return StiReportText(static_cast<const CStiCalc&>(*calc_), corrections, female);
    case StiMethod::Stipa: return StipaReportText(static_cast<const CStipaCalc&>(*calc_), corrections);
    case StiMethod::Stitel: return StitelReportText(static_cast<const CStitelCalc&>(*calc_), corrections, female);
    }
    return {};
}

void StiDialogModel::Apply() {
    StoreFields();
    float* noise = GetStiNoiseLevel();
    // A level of 60 dB with an SNR of 15 dB gives noise of 45 dB. This must precede Compute, whose
    // masking correction reads the noise levels.
    for (int k = 0; k < 7; ++k) noise[k] = speechLevel[k] - snr[k];
    maskingApplied = true;
    noiseApplied = calc_->noiseFree;
    calc_->Compute(calc_->noiseFree, true);
}

void StiDialogModel::StoreFields() const {
    std::copy(snr, snr + 7, GetStiSnr());
    std::copy(speechLevel, speechLevel + 7, GetStiSpeechLevel());
}

void StiDialogModel::ReloadFields() {
    std::copy(GetStiSnr(), GetStiSnr() + 7, snr);
    std::copy(GetStiSpeechLevel(), GetStiSpeechLevel() + 7, speechLevel);
}

const char* StiDialogModel::ApplyButtonText() const {
    return calc_->excitationType == 5 && averages_ <= 1 ? "Apply masking" : "Apply SNR and masking";
}

bool StiDialogModel::FemaleCheckEnabled() const {
    // STIPA has no female result to choose, and for excitation type 5 Initialise takes the flag
    // from the header.
    return method_ != StiMethod::Stipa && calc_->excitationType != 5;
}

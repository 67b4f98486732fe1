// room/StiDialogModel.h — what the STI, STIPA and STITEL windows do, without a window: the
// edited levels, the calculator of the method, the corrections each Apply asks for, the
// report, and the hand-over of the levels to the process-wide arrays.
#pragma once

#include "core/PirHeader.h"
#include "room/StiCalc.h"

#include <memory>
#include <string>

enum class StiMethod { Sti, Stipa, Stitel };

class StiDialogModel {
public:
    // Copies StiSnr and StiSpeechLevel into the fields; the female flag starts cleared.
    explicit StiDialogModel(StiMethod method);

    StiMethod Method() const { return method_; }
    const char* Title() const;

    // Sets the calculator up from the document's record and, when the response can be
    // rated, computes it without corrections and builds the first report; the female flag
    // is set for the female 2011 speech noise.
    void Initialise(const PirHeader& header, const float* samples);
    // Error text, or the report (what the report box shows after Initialise).
    std::string BoxText() const;
    bool Rated() const { return calc_->CanCompute(); }
    // The report of the last computation; empty when the response cannot be rated.
    std::string Report() const;

    // Apply: the fields go to StiSnr and StiSpeechLevel, StiNoiseLevel becomes Ls - SNR;
    // masking is always applied, the noise correction when the response is noise free.
    // An unrated response changes nothing but the arrays.
    void Apply();
    // Cancel and close: the fields go to StiSnr and StiSpeechLevel, the noise levels stay.
    void StoreFields() const;
    // From StiSnr and StiSpeechLevel, after the level meter or an import.
    void ReloadFields();

    // "Apply masking" for speech noise without averaging (it holds the noise already).
    const char* ApplyButtonText() const;
    bool FemaleCheckEnabled() const;
    // STITEL reloads the fields after the level meter only when the response was rated.
    bool ReloadsAfterMeter() const { return method_ != StiMethod::Stitel || Rated(); }

    float snr[7];
    float speechLevel[7];
    bool female = false;
    bool noiseApplied = false;
    bool maskingApplied = false;

    CStiCalcBase& Calculator() { return *calc_; }
    const CStiCalcBase& Calculator() const { return *calc_; }

private:
    StiMethod method_;
    std::unique_ptr<CStiCalcBase> calc_;
    int averages_ = 0;
};

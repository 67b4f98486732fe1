// impedance/DunxMeasurement.h — the measurement runs the main frame starts: the stepped sine,
// one burst and one capture per table frequency, and the FFT measurements, which loop a
// multitone or pink pseudo-noise period and hand each captured frame's spectra to the
// document. Headless: the frame presents, forwards the engine's messages and updates views.
#pragma once

#include "audio/AveragedFrameCheck.h"
#include "audio/StreamKeeping.h"
#include "impedance/SteppedSineAnalysis.h"
#include "impedance/WholeStepCheck.h"

#include <vector>

class DunxDocData;
class wxWindow;  // the engine's message target, never dereferenced here

namespace dunx {

struct ImpGeneratorSettings;

// Closes the output, checks the format, builds the excitation of the settings' generator
// type into its buffer and plays it in a loop: 4 PN pink, 3 PN white, 6 multitone; 1 and 2
// continuous noise. Any other type says "Choose proper generator type"; type 0 does nothing
// and returns 0. A refused format says "MM device absent or unsuported format: %dHz".
int GenerateSignal(ImpGeneratorSettings& settings);

class DunxMeasurement {
public:
    // --- stepped sine
    // False, with the table's message, when the table cannot be built; else the document's
    // measured curve is emptied and the first step starts (the result says whether it runs).
    bool BuildSteppedSineTable();
    bool StartSteppedSine(DunxDocData& doc, wxWindow* target);
    // The block-ready handler of a step: analyses it, appends the point and starts the
    // next step. A capture that ran past what the step played is not analysed: the step is
    // made again after the pause, and when that one runs past too the run stops with
    // kStepCaptureLateText, the steps measured before kept. Returns whether the run goes on.
    bool OnSteppedSineStep(DunxDocData& doc);
    bool Running() const { return running_; }
    // Stop: both streams closed; a step in flight is not analysed.
    void Stop();

    // --- FFT measurements (multitone and PN pink)
    // False, with a message that names the band, when pink pseudo-noise's cut-offs leave its
    // grid no band at the rate and FFT size (GridBandOf); the multitone takes any cut-offs.
    bool CheckFftCutOffs() const;
    // Starts the generator (unless it plays already) and the first frame's capture, and
    // makes the document ready for spectra. False when the capture could not start, and,
    // with nothing started, when CheckFftCutOffs refuses.
    bool StartFftMeasurement(DunxDocData& doc, wxWindow* target);
    // The block-ready handler: the frame into the document's spectra, then the next frame,
    // a restart for frequency-domain averaging, or the end once the averages are in. The
    // first frame after a start warns, as the stepped sine's first step does, of exchanged
    // leads, a silent loudspeaker channel or no signal at all (JudgeSpectraInputLeads).
    // Under an average, a frame under which the device lost samples is left out and captured
    // again; a second one in a row ends the run with kSamplesLostText, the averages before
    // kept. Returns whether the measurement goes on.
    bool OnFftFrame(DunxDocData& doc);
    // Restarts the averaging count (the view restarts its averages on its own Reset).
    void ResetAveraging() {
        frameCounter_ = 0;
        averagedFrames_.Reset();
    }
    int FrameCounter() const { return frameCounter_; }

    // Largest absolute samples of the last step or frame (1.0 = full scale).
    float LeftPeak() const { return leftPeak_; }
    float RightPeak() const { return rightPeak_; }
    float CurrentFrequency() const { return frequency_; }
    int StepIndex() const { return stepIndex_; }
    const std::vector<float>& Table() const { return table_; }

private:
    // The step's timing and its burst, as much of the loop as the step plays: made while the
    // pause before the step runs, so that the step's opens follow the pause at once.
    bool PrepareStep();
    // Play and capture of the prepared step.
    bool OpenStep();
    // The FFT measurement's next frame: the capture re-armed, or new streams with a new
    // excitation under frequency-domain averaging. False when those could not start.
    bool CaptureNextFrame(const DunxDocData& doc);

    wxWindow* target_ = nullptr;
    std::vector<float> table_;
    int stepIndex_ = 0;
    float frequency_ = 0;
    StepTiming timing_;
    int played_ = 0;  // samples of the burst the step plays (StepPlayedSamples)
    WholeStepCheck wholeStep_;
    double maxThd_ = 0;
    float maxThdFrequency_ = 0;
    bool running_ = false;
    // Engaged from a stepped run's start to its end; the measurement's end lets it go too.
    StreamKeeping keeping_;
    int frameCounter_ = 0;
    AveragedFrameCheck averagedFrames_;
    bool referenceChecked_ = false;  // the reference level check of the FFT measurement's first frame
    float leftPeak_ = 1e-10f, rightPeak_ = 1e-10f;
};

}  // namespace dunx

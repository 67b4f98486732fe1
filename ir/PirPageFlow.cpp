// ir/PirPageFlow.cpp — the run every measurement page shares, without a window.
#include "ir/PirPageFlow.h"

#include <memory>
#include <utility>

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"

bool PirPageSteps::ExcitationPlays() { return SoundIsOutputOpen() != 0; }

bool PirPageSteps::InputOnExcitationDevice() { return SoundGetDriverType() == 1; }

void PirPageSteps::StopExcitation() { SoundCloseOutputIfOpen(); }

void PirPageSteps::CloseStreams() {
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
}

bool PirPageSteps::StreamAnswers() { return AsioStreamAnswers(); }

PirStep PirPageSteps::BeginWithExcitation(std::function<void()> begin) {
    return [this, begin = std::move(begin)] {
        const bool playing = ExcitationPlays();
        begin();
        if (playing) return 0;
        return StartExcitation() ? kExcitationLeadMs : kPirStepFailed;
    };
}

bool RequestStopIfSumming(int blocksSummed) {
    if (!SoundIsInputOpen() || blocksSummed <= 0) return false;
    SoundRequestStop();
    return true;
}

PirPageFlow::PirPageFlow(PirPageSteps& steps, PirPageView& view) : steps_(steps), view_(view) {}

void PirPageFlow::Generate(bool on) {
    if (!on) {
        Enqueue({[this] {
                    steps_.CloseStreams();
                    view_.ShowLevels(0, 0);
                    return 0;
                }},
                nullptr);
        return;
    }
    // An excitation that fails to start has said why; the input is watched all the same,
    // unless it is on the device that has just refused, which would only say it again.
    auto started = std::make_shared<bool>(false);
    Enqueue({[this, started] {
                 *started = steps_.StartExcitation();
                 return *started ? kExcitationLeadMs : 0;
             },
             [this, started] {
                 if (!*started && steps_.InputOnExcitationDevice()) return 0;
                 view_.ResetPeakHold();
                 steps_.StartLevelMonitor();
                 return 0;
             }},
            nullptr);
}

void PirPageFlow::Replay() {
    // Whether the excitation plays is asked when the step runs: a Generate released in
    // the meantime has stopped it, and it is not to be started again.
    Enqueue({[this] {
                if (!steps_.ExcitationPlays()) return 0;
                view_.ResetPeakHold();
                steps_.StopExcitation();
                return steps_.StartExcitation() ? kExcitationLeadMs : 0;
            }},
            nullptr);
}

void PirPageFlow::Record() {
    if (state_ != PirFlowState::Idle) return;
    secondAttempt_ = false;
    StartRecording();
}

void PirPageFlow::StartRecording() {
    // The settings lock at once: a list changed during the waits would change a
    // measurement that has already begun.
    state_ = PirFlowState::Starting;
    view_.ShowMeasuring(true);
    view_.ResetPeakHold();
    std::vector<PirStep> steps = steps_.RecordSteps();
    steps.push_back([this] {
        state_ = PirFlowState::Running;
        return 0;
    });
    Enqueue(std::move(steps), [this] { DropMeasurement(); });
}

void PirPageFlow::Stop() {
    switch (state_) {
    case PirFlowState::Idle:
        return;
    case PirFlowState::Starting:
        DropMeasurement();
        return;
    case PirFlowState::Running:
    case PirFlowState::Stopping:
        switch (steps_.Stop()) {
        case PirStopOutcome::WaitForEngine:
            state_ = PirFlowState::Stopping;
            // A server that stopped calling the stream sends no finish: the Stop is answered
            // now, with what was summed, and the loss is said once the server's wait is over.
            if (!steps_.StreamAnswers()) EndCutShort();
            return;
        case PirStopOutcome::FinishNow:
            FinishMeasurement();
            return;
        case PirStopOutcome::NothingToFinish:
            DropMeasurement();
            return;
        }
    }
}

void PirPageFlow::OnBlock() {
    if (state_ != PirFlowState::Running && state_ != PirFlowState::Stopping) return;
    PirBlockOutcome outcome = steps_.OnBlock(view_);
    if (outcome.finish) {
        FinishMeasurement();
    } else if (!outcome.nextBlock.empty()) {
        // A next block that cannot start leaves the blocks already in as the result.
        Enqueue(std::move(outcome.nextBlock), [this] { FinishMeasurement(); });
    }
}

void PirPageFlow::OnPeaks(float left, float right, float heldLeft, float heldRight) {
    steps_.OnPeaks(left, right);
    // A pulse whose block a later one followed before this message came is kept too.
    if (heldLeft > left || heldRight > right)
        steps_.OnPeaks(heldLeft, heldRight);
    view_.ShowLevels(left, right);
}

void PirPageFlow::OnFinished() {
    // A late message of a measurement already closed is passed over.
    if (state_ == PirFlowState::Running || state_ == PirFlowState::Stopping) FinishMeasurement();
}

void PirPageFlow::OnStreamLost() {
    // As Record released, but a page that would wait for the engine's finish waits in vain.
    Stop();
    if (state_ == PirFlowState::Idle) return;
    EndCutShort();
}

void PirPageFlow::OnSamplesLost() {
    if (state_ != PirFlowState::Idle) DropMeasurement();
}

bool PirPageFlow::WouldMeasureAgain() const {
    return state_ != PirFlowState::Idle && !secondAttempt_ && steps_.MeasuresAgainAfterLoss();
}

void PirPageFlow::MeasureAgain() {
    if (!WouldMeasureAgain()) {
        OnSamplesLost();
        return;
    }
    DropPending();
    steps_.CloseStreams();
    secondAttempt_ = true;
    StartRecording();
}

void PirPageFlow::EndCutShort() {
    DropPending();
    steps_.CloseStreams();  // what the engine summed is final once nothing records
    if (steps_.KeepCutShort())
        FinishMeasurement();
    else
        DropMeasurement();
}

void PirPageFlow::OnWaitOver() {
    if (!waiting_) return;
    waiting_ = false;
    Pump();
}

bool PirPageFlow::Leave() {
    if ((state_ == PirFlowState::Running || state_ == PirFlowState::Stopping) && steps_.HoldPage()) {
        state_ = PirFlowState::Stopping;
        return false;
    }
    DropPending();
    state_ = PirFlowState::Idle;
    steps_.CloseStreams();
    view_.ShowMeasuring(false);
    return true;
}

void PirPageFlow::Cancel() {
    DropPending();
    state_ = PirFlowState::Idle;
    steps_.CloseStreams();
}

void PirPageFlow::Enqueue(std::vector<PirStep> steps, std::function<void()> failed) {
    queue_.push_back({std::move(steps), std::move(failed)});
    Pump();
}

// Runs steps until one asks for a wait. A step may show a message box, whose event loop
// can deliver a message that drops the queue: the running step is moved out first, and
// whatever it returns afterwards is void.
void PirPageFlow::Pump() {
    if (pumping_) return;  // the outer Pump goes on with what was added
    pumping_ = true;
    while (!waiting_ && !queue_.empty()) {
        if (nextStep_ >= queue_.front().steps.size()) {
            queue_.pop_front();
            nextStep_ = 0;
            continue;
        }
        PirStep step = std::move(queue_.front().steps[nextStep_++]);
        const unsigned dropped = dropped_;
        const int wait = step();
        if (dropped != dropped_) continue;
        if (wait == kPirStepFailed) {
            std::function<void()> failed = std::move(queue_.front().failed);
            queue_.pop_front();
            nextStep_ = 0;
            if (failed) failed();
        } else if (wait > 0) {
            waiting_ = true;
            view_.CallBackAfter(wait);
        }
    }
    pumping_ = false;
}

void PirPageFlow::DropPending() {
    if (waiting_) view_.CancelCallBack();
    waiting_ = false;
    queue_.clear();
    nextStep_ = 0;
    ++dropped_;
}

void PirPageFlow::FinishMeasurement() {
    DropPending();
    state_ = PirFlowState::Idle;
    secondAttempt_ = false;
    steps_.CloseStreams();
    view_.ShowLevels(0, 0);
    steps_.Finish();
    view_.ShowMeasuring(false);
    view_.ResultDelivered();
}

void PirPageFlow::DropMeasurement() {
    DropPending();
    state_ = PirFlowState::Idle;
    steps_.CloseStreams();
    view_.ShowMeasuring(false);
}

// ir/PirPageFlow.h — the run every measurement page shares, without a window: Generate,
// Record with the waits before the engine starts, the engine's block, peak and finish
// messages, stop, finish and the hand-over of the result. A page supplies its own part
// of each point as hooks (PirPageSteps); the window behind it is a PirPageView.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ir/PirMeasCommon.h"

// A step does its part and returns the milliseconds the flow is to leave the converters
// alone before the next step (0: go on at once), or kPirStepFailed.
inline constexpr int kPirStepFailed = -1;
using PirStep = std::function<int()>;

// What the flow asks of the page's window. A test supplies one that records.
class PirPageView {
public:
    virtual ~PirPageView() = default;
    // Calls PirPageFlow::OnWaitOver once after `ms`, while the window keeps handling events.
    virtual void CallBackAfter(int ms) = 0;
    virtual void CancelCallBack() = 0;
    // true: the settings are locked (Record stays enabled); false: Record and Generate are
    // released and the settings enabled.
    virtual void ShowMeasuring(bool measuring) = 0;
    virtual void ShowLevels(float left, float right) = 0;
    virtual void ResetPeakHold() = 0;
    // A page's own progress text (the records done of a triggered recording).
    virtual void ShowProgress(const std::string& text) = 0;
    // A finished result is ready for the sheet's opener.
    virtual void ResultDelivered() = 0;
};

// What a block message leads to.
struct PirBlockOutcome {
    bool finish = false;             // the measurement is complete: finish it now
    std::vector<PirStep> nextBlock;  // steps that start the next block; a failure finishes
};

// What releasing Record while measuring leads to.
enum class PirStopOutcome {
    WaitForEngine,    // the engine was asked to stop; its finish message finishes
    FinishNow,        // what was measured so far is the result
    NothingToFinish,  // nothing measured yet: the run is dropped
};

// A page's own part of the run. The engine calls stay here, so the flow is tested with
// hooks that only record.
class PirPageSteps {
public:
    virtual ~PirPageSteps() = default;

    // A page with a generator: starts its excitation loop; true when it plays.
    virtual bool StartExcitation() { return false; }
    // Starts watching the input levels while the excitation plays (peak messages only).
    virtual void StartLevelMonitor() {}
    // Whether the input is on the device the excitation plays to (the sound server takes
    // both sides): a refusal of the one is the refusal of the other.
    virtual bool InputOnExcitationDevice();
    // Whether the excitation plays, and stopping it: the engine's output, by default.
    virtual bool ExcitationPlays();
    virtual void StopExcitation();

    // Record pressed: the steps up to a running engine, in order.
    virtual std::vector<PirStep> RecordSteps() = 0;
    // A block (period, captured block, ring block) arrived while measuring.
    virtual PirBlockOutcome OnBlock(PirPageView& view) = 0;
    // New input peaks: raised to the page's floor and kept as the result's maxima.
    virtual void OnPeaks(float& left, float& right) = 0;
    // Record released while measuring.
    virtual PirStopOutcome Stop() = 0;
    // The stream's server went away while the page waited for the engine's finish, and the
    // streams are closed: true when what the engine summed so far makes a result, which
    // Finish then turns into it. A page whose engine leaves nothing whole keeps nothing.
    virtual bool KeepCutShort() { return false; }
    // Whether a run that samples lost spoiled is made once more from its start: a page that
    // averages periods of its excitation, where a gap shifts every later period against the
    // loop and nothing summed can be kept. A page that waits for an event (a trigger) keeps no
    // such second chance: the event has passed.
    virtual bool MeasuresAgainAfterLoss() const { return false; }
    // The page is to be left while measuring: true when the measurement holds the page
    // (the engine has been asked to stop, and its result is taken by the next OK).
    virtual bool HoldPage() = 0;
    // Closes what the page plays and records.
    virtual void CloseStreams();
    // Whether the running stream's server still calls it (a late cycle is waited for
    // briefly); one that stopped sends no finish to wait for.
    virtual bool StreamAnswers();
    // Turns what was measured into the result; ResultReady becomes 1.
    virtual void Finish() = 0;

protected:
    // The first Record step of a page with a generator: `begin` prepares the run; an
    // excitation that plays already (Generate) is measured as it plays, otherwise it is
    // started, and when it cannot play there is nothing to measure.
    PirStep BeginWithExcitation(std::function<void()> begin);
};

// true (after asking the engine to stop) when the input runs with `blocksSummed` > 0:
// only a measurement that already holds periods is worth finishing.
bool RequestStopIfSumming(int blocksSummed);

enum class PirFlowState {
    Idle,      // nothing measured (an excitation may play)
    Starting,  // Record pressed: the start steps and their waits run
    Running,   // the engine measures
    Stopping,  // the engine was asked to stop; its finish message is awaited
};

class PirPageFlow {
public:
    PirPageFlow(PirPageSteps& steps, PirPageView& view);

    PirFlowState State() const { return state_; }
    // From Record to the finished (or dropped) measurement.
    bool Measuring() const { return state_ != PirFlowState::Idle; }
    // A step's wait is pending.
    bool Waiting() const { return waiting_; }

    // The page's commands. Each runs after the steps of an earlier command that still
    // wait, so the engine sees them in the order they were given.
    void Generate(bool on);
    // An excitation setting changed: a playing excitation is built and played again.
    void Replay();
    void Record();
    // Record released: during the start the run is dropped; while measuring the page's
    // Stop hook decides.
    void Stop();

    // The engine's messages; block and finish messages count only while measuring.
    void OnBlock();
    // `left`, `right`: the newest block's peaks, which are shown; `heldLeft`, `heldRight`: the
    // largest of every block since the stream started, which the run keeps (a pulse's block
    // may be followed by others before its message comes).
    void OnPeaks(float left, float right, float heldLeft, float heldRight);
    void OnPeaks(float left, float right) { OnPeaks(left, right, left, right); }
    void OnFinished();
    // The stream's server went away: the engine will not finish. The run ends at once as
    // Stop ends it; a page that would wait for the engine's finish keeps what it summed
    // when it can (KeepCutShort), otherwise the run is dropped as a failed one.
    void OnStreamLost();
    // The device lost samples under the run: what it measured is spoiled, and the run is
    // dropped as a failed one.
    void OnSamplesLost();
    // Whether a run that samples lost spoiled now would be measured again (MeasureAgain)
    // instead of dropped: the page measures so, and the run is not already a second attempt.
    bool WouldMeasureAgain() const;
    // Samples lost under the run: what it measured is dropped and the run starts again from
    // Record's first step, the settings staying locked. Once in a row: a loss under the second
    // attempt drops the run (OnSamplesLost).
    void MeasureAgain();
    // The wait a step asked for is over.
    void OnWaitOver();

    // The sheet leaves the page (page change or OK): false keeps the page.
    bool Leave();
    // The sheet is cancelled: everything stops, nothing is shown.
    void Cancel();

private:
    struct Sequence {
        std::vector<PirStep> steps;
        std::function<void()> failed;  // what a failed step leads to
    };

    // Record's steps, from Starting to Running.
    void StartRecording();
    void Enqueue(std::vector<PirStep> steps, std::function<void()> failed);
    void Pump();
    void DropPending();
    // Ends a run whose engine will send no finish, from streams it closes: with what was
    // summed when the page keeps it, else dropped.
    void EndCutShort();
    void FinishMeasurement();
    void DropMeasurement();

    PirPageSteps& steps_;
    PirPageView& view_;
    PirFlowState state_ = PirFlowState::Idle;
    std::deque<Sequence> queue_;
    std::size_t nextStep_ = 0;  // of queue_.front()
    bool waiting_ = false;
    bool pumping_ = false;
    unsigned dropped_ = 0;  // counts DropPending: a step that returns after it is void
    bool secondAttempt_ = false;  // the run is being measured again after samples were lost
};

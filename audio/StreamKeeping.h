// audio/StreamKeeping.h — a stepped run's hold on its streams between steps: while a guard is
// engaged, a stream the run closes stays running for the next step's open to take up; the
// guard's release, or its end with the run that owns it, lets them go, so that no way out of
// a run leaves them kept.
#pragma once

// Keeping is one state of the process (SoundKeepStreamBetweenSteps): one run holds it at a time.
class StreamKeeping {
public:
    StreamKeeping() = default;
    ~StreamKeeping() { Release(); }
    StreamKeeping(StreamKeeping&& other) noexcept;
    StreamKeeping& operator=(StreamKeeping&& other) noexcept;
    StreamKeeping(const StreamKeeping&) = delete;
    StreamKeeping& operator=(const StreamKeeping&) = delete;

    // The run begins: its streams are kept from here on. Engaging again begins anew (a loss
    // of an earlier stream is forgotten), as a new run does.
    void Engage();
    // The run ends: kept streams that no caller holds close now. Nothing when not engaged, so
    // that a guard moved away or released already never ends another run's keeping.
    void Release();
    bool Engaged() const { return engaged_; }

private:
    bool engaged_ = false;
};

// impedance/StepCaptureLateText.h — what a stepped run says when its input came too late to
// capture a step while the step's excitation played, twice: every stepped run says the same.
#pragma once

inline constexpr const char* kStepCaptureLateText =
    "The sound input started too late to capture a whole step, twice (the computer or the sound "
    "device is slow to respond): the measurement was stopped. The steps measured before are kept.";

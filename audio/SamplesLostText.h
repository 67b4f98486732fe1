// audio/SamplesLostText.h — what a window that measures says when it stopped because the
// device lost samples under its run (an xrun, a stall): every program's windows say the same.
#pragma once

inline constexpr const char* kSamplesLostText =
    "The sound device lost samples during the measurement (it stalled, or was not served in "
    "time): the measurement was stopped.";

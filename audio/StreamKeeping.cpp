// audio/StreamKeeping.cpp
#include "audio/StreamKeeping.h"

#include "audio/SoundEngine.h"

#include <utility>

StreamKeeping::StreamKeeping(StreamKeeping&& other) noexcept : engaged_(std::exchange(other.engaged_, false)) {}

StreamKeeping& StreamKeeping::operator=(StreamKeeping&& other) noexcept
{
    if (this == &other) return *this;
    // Keeping is the process's: taken over from an engaged guard it goes on, not ended and begun.
    const bool takesOver = std::exchange(other.engaged_, false);
    if (!takesOver) Release();
    engaged_ = takesOver;
    return *this;
}

void StreamKeeping::Engage()
{
    ::SoundKeepStreamBetweenSteps(1);
    engaged_ = true;
}

void StreamKeeping::Release()
{
    if (!std::exchange(engaged_, false)) return;
    ::SoundKeepStreamBetweenSteps(0);
}

// platform/SettingsWriteThrottle.cpp — when a settings file that a control keeps changing is written.
#include "platform/SettingsWriteThrottle.h"

bool SettingsWriteThrottle::Change(Clock::time_point now) {
    if (!written_ || now >= Due()) {
        Written(now);
        return true;
    }
    pending_ = true;
    return false;
}

bool SettingsWriteThrottle::TakeDue(Clock::time_point now) {
    if (!pending_ || now < Due())
        return false;
    Written(now);
    return true;
}

void SettingsWriteThrottle::Written(Clock::time_point now) {
    lastWrite_ = now;
    written_ = true;
    pending_ = false;
}

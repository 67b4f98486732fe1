// impedance/DesktopSoundSettings.h — which program opens the desktop's sound settings from
// the device dialog's "Control Panel" button (no wx).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dunx {

inline constexpr const char* kNoSoundSettingsMessage =
    "No sound settings program was found: install pavucontrol, or alsamixer with a terminal.";

// The argument list to start, program first, for the first choice whose programs are all
// installed: the desktop's sound mixer, else the console mixer in the desktop's terminal or
// in xterm. Empty when none is. Each list is fixed, so nothing is ever read by a shell.
std::vector<std::string> SoundSettingsCommand(const std::function<bool(const std::string& program)>& installed);

}  // namespace dunx

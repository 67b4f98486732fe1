// impedance/DesktopSoundSettings.cpp — the sound settings programs in order of preference.
#include "impedance/DesktopSoundSettings.h"

namespace dunx {

std::vector<std::string> SoundSettingsCommand(const std::function<bool(const std::string& program)>& installed) {
    // The programs a choice needs, then its argument list.
    struct Choice {
        std::vector<std::string> needs;
        std::vector<std::string> command;
    };
    static const Choice kChoices[] = {
        {{"pavucontrol"}, {"pavucontrol"}},
        {{"x-terminal-emulator", "alsamixer"}, {"x-terminal-emulator", "-e", "alsamixer"}},
        {{"xterm", "alsamixer"}, {"xterm", "-e", "alsamixer"}},
    };
    for (const Choice& choice : kChoices) {
        bool all = true;
        for (const std::string& program : choice.needs)
            all = all && installed(program);
        if (all)
            return choice.command;
    }
    return {};
}

}  // namespace dunx

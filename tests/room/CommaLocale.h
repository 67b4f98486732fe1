// tests/room/CommaLocale.h — a user locale whose decimal separator is a comma, compiled into a
// temporary folder (the test machine need not have one installed) and set for the scope.
#pragma once

#include "support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale() {
        const std::filesystem::path source = folder_ / "comma.src";
        std::ofstream(source) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_COLLATE\ncopy \"POSIX\"\nEND LC_COLLATE\n"
                                 "LC_MONETARY\ncopy \"POSIX\"\nEND LC_MONETARY\nLC_NUMERIC\ndecimal_point \",\"\n"
                                 "thousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\nLC_TIME\ncopy \"POSIX\"\nEND LC_TIME\n"
                                 "LC_MESSAGES\ncopy \"POSIX\"\nEND LC_MESSAGES\n";
        const std::string command = "localedef -c -f ANSI_X3.4-1968 -i '" + source.string() + "' '" +
                                    (folder_ / "comma").string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        const char* previous = std::getenv("LOCPATH");
        if (previous) previousPath_ = previous;
        hadPath_ = previous != nullptr;
        setenv("LOCPATH", folder_.Path().c_str(), 1);
        active_ = std::setlocale(LC_ALL, "comma") != nullptr;
    }
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, "C");
        if (hadPath_)
            setenv("LOCPATH", previousPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    // False when the locale could not be built or set (the test then cannot show anything).
    bool Active() const { return active_; }

private:
    TempFolder folder_;
    std::string previousPath_;
    bool hadPath_ = false;
    bool active_ = false;
};

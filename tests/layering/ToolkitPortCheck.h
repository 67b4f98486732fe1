// tests/layering/ToolkitPortCheck.h — finds code that reaches into the GTK toolkit (looks up
// its entry points in the running library) outside the parts built for wx's GTK port only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The lines (from 1) of `source` that look up a symbol at run time (dlsym) or name one of the
// toolkit's or GLib's entry points ("gtk_...", "gdk_...", "g_...") outside a preprocessor
// branch that only the GTK port compiles (#ifdef __WXGTK__, #if defined(__WXGTK__), the
// #else of #ifndef __WXGTK__). Comments count as code: a line's text is all that is read.
std::vector<int> ToolkitLinesOutsideItsPort(const std::string& source);

// The same over every *.h and *.cpp of `folders` under `root`: "folder/File.cpp:line" each.
std::vector<std::string> FindToolkitPortFaults(const std::filesystem::path& root, const std::vector<std::string>& folders);

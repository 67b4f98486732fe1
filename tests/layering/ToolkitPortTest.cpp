// Code that reads wx's windows as GTK objects is built for the GTK port only: another port
// would hand it objects of another kind.
#include "ToolkitPortCheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the port check over the program's own source folders, then pins its judgement of single
// lines on short snippets held in a table. The first test depends on the tree as it stands, the
// second only on its own strings, so a failure in the second points at the check itself.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string item; in >> item;) out.push_back(item);
    return out;
}

TEST(ToolkitPort, TheProgramsReachTheToolkitOnlyInCodeBuiltForItsPort) {
    // A listed folder that does not exist also comes back as a fault, so a wrong root or folder
    // name fails here.
    const std::vector<std::string> faults = FindToolkitPortFaults(KELVO_SOURCE_ROOT, Split(KELVO_SOURCE_FOLDERS));
    std::string text;
    for (const std::string& fault : faults) text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << "toolkit look-ups outside #ifdef __WXGTK__:\n" << text;
}

TEST(ToolkitPort, OnlyTheBranchesThePortAloneCompilesHoldLookUps) {
    struct Case { const char* name; const char* source; std::vector<int> faultLines; };
    const Case cases[] = {
        {"plain code", "int a;\nauto f = dlsym(RTLD_DEFAULT, \"gtk_window_move\");\n", {2}},
        {"a name alone", "Find(calls.move, \"gtk_window_move\");\nFind(c, \"g_object_get_data\");\n", {1, 2}},
        {"inside #ifdef", "#ifdef __WXGTK__\nauto f = dlsym(RTLD_DEFAULT, \"gdk_x\");\n#endif\n", {}},
        {"inside #if defined", "#if defined(__WXGTK__)\ndlsym(h, \"gtk_a\");\n#endif\n", {}},
        {"its #else", "#ifdef __WXGTK__\nint a;\n#else\ndlsym(h, \"gtk_a\");\n#endif\n", {4}},
        {"#ifndef's #else", "#ifndef __WXGTK__\nint a;\n#else\ndlsym(h, \"gtk_a\");\n#endif\n", {}},
        {"a negated test", "#if !defined(__WXGTK__)\ndlsym(h, \"gtk_a\");\n#endif\n", {2}},
        {"another test", "#ifdef __linux__\ndlsym(h, \"gtk_a\");\n#endif\n", {2}},
        {"nested in the port",
         "#ifdef __WXGTK__\n#ifdef NDEBUG\ndlsym(h, \"gtk_a\");\n#endif\n#endif\ndlsym(h, \"gtk_b\");\n", {6}},
        {"after #elif", "#ifdef __WXGTK__\nint a;\n#elif defined(__WXMSW__)\ndlsym(h, \"gtk_a\");\n#endif\n", {4}},
        {"other strings and words", "const char* s = \"gtkish\";\nint dlsymbols = 0;\nstd::string g = \"go_on\";\n", {}},
        {"the C library's next definition", "next = dlsym(RTLD_NEXT, \"read\");\n", {}},
        {"the toolkit's, by RTLD_NEXT", "dlsym(RTLD_NEXT, \"gtk_a\");\n", {1}},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the name tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(ToolkitLinesOutsideItsPort(c.source), c.faultLines) << c.name;
}

}  // namespace

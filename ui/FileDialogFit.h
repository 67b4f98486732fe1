// ui/FileDialogFit.h — keeps the toolkit's file chooser (File > Open, Save As and every other
// file dialog) within the screen it opens on.
#pragma once

// From now on every file dialog the program shows is fitted to its screen's work area as it
// opens. Installed once, at the program's start.
void InstallFileDialogFit();

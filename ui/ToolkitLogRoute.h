// ui/ToolkitLogRoute.h — the toolkit's own messages (its log's errors and warnings, such as a
// document that cannot be opened) shown through the programs' message path.
#pragma once

// Installs (or, with false, removes) the log target that shows what the toolkit logs for the
// user through ShowMessage, as the toolkit's own target would at the next idle time: shortened
// and wrapped like every other box of the programs, and seen by a test's recording sink.
void InstallToolkitLogRoute(bool install = true);

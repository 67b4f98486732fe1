// ui/WxUserMessages.h — shows the messages of computational code as wx message boxes.
#pragma once

// Installs (or, with false, removes) the sink that turns ShowMessage and AskYesNo into
// message boxes over the program's top window.
void InstallWxUserMessageSink(bool install = true);

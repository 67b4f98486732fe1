// platform/UserMessages.h — message boxes asked for by computational code, routed to the GUI or a test.
#pragma once

#include <string>

enum class MessageKind { Information, Warning, Error };

// The GUI installs a sink that shows wx message boxes; tests install one that records.
// Without a sink, messages go to standard error and questions are answered No (Cancel).
class UserMessageSink {
public:
    virtual ~UserMessageSink() = default;
    virtual void Show(const std::string& text, MessageKind kind) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    // A question that says "Press OK" or asks to go on: OK is true.
    virtual bool AskOkCancel(const std::string& text) = 0;
};

// Installs `sink` (nullptr restores the default) and returns the previous one.
UserMessageSink* SetUserMessageSink(UserMessageSink* sink);
bool HasUserMessageSink();

void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Error);
// For a handler that may run while a box is open (its events go on under the box): the
// message waits until the last open box is closed, instead of a second box stacked on the
// one the user is answering; with none open it is shown at once.
void ShowMessageAfterOpenBoxes(const std::string& text, MessageKind kind = MessageKind::Error);
// A box counts as open while this lives: the messages shown after open boxes meanwhile come
// once the last one closed. The sink's boxes count so by themselves; a box that other code
// shows (the framework's own question about unsaved changes) is put inside one of these.
class OpenBoxScope {
public:
    OpenBoxScope();
    ~OpenBoxScope();
    OpenBoxScope(const OpenBoxScope&) = delete;
    OpenBoxScope& operator=(const OpenBoxScope&) = delete;
};
bool AskYesNo(const std::string& text);
bool AskOkCancel(const std::string& text);

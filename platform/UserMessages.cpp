// platform/UserMessages.cpp — the process-wide message sink.
#include "platform/UserMessages.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<UserMessageSink*> currentSink{nullptr};
}

UserMessageSink* SetUserMessageSink(UserMessageSink* sink) {
    return currentSink.exchange(sink);
}

bool HasUserMessageSink() {
    return currentSink.load() != nullptr;
}

void ShowMessage(const std::string& text, MessageKind kind) {
    if (UserMessageSink* sink = currentSink.load()) {
        sink->Show(text, kind);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool AskYesNo(const std::string& text) {
    if (UserMessageSink* sink = currentSink.load())
        return sink->AskYesNo(text);
    std::fprintf(stderr, "%s (answered No)\n", text.c_str());
    return false;
}

bool AskOkCancel(const std::string& text) {
    if (UserMessageSink* sink = currentSink.load())
        return sink->AskOkCancel(text);
    std::fprintf(stderr, "%s (answered Cancel)\n", text.c_str());
    return false;
}

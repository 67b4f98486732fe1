// platform/UserMessages.cpp — the process-wide message sink.
#include "platform/UserMessages.h"

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace {
std::atomic<UserMessageSink*> currentSink{nullptr};

// The boxes the sink has open on this thread (a handler that runs under an open box shows
// its own from inside it), and what waits for the last of them to close.
thread_local int openBoxes = 0;
thread_local std::vector<std::pair<std::string, MessageKind>> heldMessages;

// Runs one box of the sink; when it was the last open one, shows what waited for it.
template <class Box>
auto InBox(Box box) {
    const OpenBoxScope open;
    return box();
}
}  // namespace

OpenBoxScope::OpenBoxScope() { ++openBoxes; }

OpenBoxScope::~OpenBoxScope() {
    if (--openBoxes > 0)
        return;
    std::vector<std::pair<std::string, MessageKind>> waiting;
    waiting.swap(heldMessages);
    for (const auto& [text, kind] : waiting)
        ShowMessage(text, kind);
}

UserMessageSink* SetUserMessageSink(UserMessageSink* sink) {
    return currentSink.exchange(sink);
}

bool HasUserMessageSink() {
    return currentSink.load() != nullptr;
}

void ShowMessage(const std::string& text, MessageKind kind) {
    if (UserMessageSink* sink = currentSink.load()) {
        InBox([&] { sink->Show(text, kind); });
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ShowMessageAfterOpenBoxes(const std::string& text, MessageKind kind) {
    if (openBoxes > 0)
        heldMessages.emplace_back(text, kind);
    else
        ShowMessage(text, kind);
}

bool AskYesNo(const std::string& text) {
    if (UserMessageSink* sink = currentSink.load())
        return InBox([&] { return sink->AskYesNo(text); });
    std::fprintf(stderr, "%s (answered No)\n", text.c_str());
    return false;
}

bool AskOkCancel(const std::string& text) {
    if (UserMessageSink* sink = currentSink.load())
        return InBox([&] { return sink->AskOkCancel(text); });
    std::fprintf(stderr, "%s (answered Cancel)\n", text.c_str());
    return false;
}

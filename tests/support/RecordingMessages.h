// tests/support/RecordingMessages.h — a message sink that records what would have been shown.
#pragma once

#include "platform/UserMessages.h"

#include <string>
#include <vector>

class RecordingMessages : public UserMessageSink {
public:
    RecordingMessages() : outer_(current_) {
        previous_ = SetUserMessageSink(this);
        current_ = this;
    }
    ~RecordingMessages() override {
        SetUserMessageSink(previous_);
        current_ = outer_;
    }
    // The sink that records now, or nullptr: for helpers that take a measurement again and
    // must forget what the run they gave up said.
    static RecordingMessages* Current() { return current_; }

    void Show(const std::string& text, MessageKind) override { shown.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        asked.push_back(text);
        return answer;
    }
    bool AskOkCancel(const std::string& text) override {
        askedOkCancel.push_back(text);
        return answer;
    }

    std::vector<std::string> shown;
    std::vector<std::string> asked;         // with Yes and No
    std::vector<std::string> askedOkCancel; // with OK and Cancel
    bool answer = false; // Yes or OK

private:
    UserMessageSink* previous_ = nullptr;
    RecordingMessages* outer_ = nullptr;
    static inline RecordingMessages* current_ = nullptr;
};

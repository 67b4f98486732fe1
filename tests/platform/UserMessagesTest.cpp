// A message that a handler raises while a box is open (its events go on under the box)
// waits until the last open box is closed, instead of a box stacked on it.
#include "platform/UserMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what is shown; while a box is "open" it runs what the test hands it, as the events
// delivered under a real box would run.
class BoxesThatRunHandlers : public UserMessageSink {
public:
    BoxesThatRunHandlers() { previous_ = SetUserMessageSink(this); }
    ~BoxesThatRunHandlers() override { SetUserMessageSink(previous_); }
    void Show(const std::string& text, MessageKind) override { Open(text); }
    bool AskYesNo(const std::string& text) override { return Open(text); }
    bool AskOkCancel(const std::string& text) override { return Open(text); }

    std::vector<std::string> shown;
    std::function<void(const std::string& box)> underTheBox;

private:
    bool Open(const std::string& text) {
        shown.push_back(text);
        if (underTheBox)
            underTheBox(text);
        shown.push_back("closed: " + text);
        return false;
    }
    UserMessageSink* previous_ = nullptr;
};

}  // namespace

TEST(UserMessages, AMessageSaidUnderOpenBoxesWaitsForTheLastOfThemToClose) {
    BoxesThatRunHandlers boxes;
    ShowMessageAfterOpenBoxes("lost");  // none open: at once
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"lost", "closed: lost"}));

    boxes.shown.clear();
    boxes.underTheBox = [&](const std::string& box) {
        if (box == "warning") {
            AskYesNo("question");  // a second box from a handler under the first
        } else if (box == "question") {
            ShowMessageAfterOpenBoxes("lost");
            ShowMessageAfterOpenBoxes("lost again", MessageKind::Warning);
        }
    };
    ShowMessage("warning", MessageKind::Warning);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"warning", "question", "closed: question", "closed: warning",
                                                    "lost", "closed: lost", "lost again", "closed: lost again"}));
}

// The framework's own question is no box of the sink: put in an OpenBoxScope, it holds the
// message said under it as the sink's boxes do.
TEST(UserMessages, AMessageSaidUnderABoxOfOtherCodeWaitsForItsAnswer) {
    BoxesThatRunHandlers boxes;
    {
        const OpenBoxScope question;
        ShowMessageAfterOpenBoxes("lost");
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"lost", "closed: lost"}));
}

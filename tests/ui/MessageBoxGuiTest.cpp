// The message boxes of all three programs as the toolkit shows them: a message that carries
// a path shows it even when the path's bytes are not UTF-8, and a box with a very long path
// stays narrower than the screen, the path shortened in the middle. The box is found among
// the toolkit's own windows (it is not a wx window) while it is up, measured and answered.
#include "platform/UserMessages.h"
#include "ui/WxUserMessages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <string>

namespace {

// The few toolkit calls the test needs, looked up in the toolkit the program already runs on.
struct GList { void* data; GList* next; GList* prev; };
template <typename F>
F Toolkit(const char* name) {
    void* f = dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(f, nullptr) << name;
    return reinterpret_cast<F>(f);
}

struct ShownBox {
    bool found = false;
    int width = 0;
    std::string text;
};

// Shows `message` through the programs' sink and reads the box that comes up.
ShownBox ShowThroughTheSink(const std::string& message) {
    const auto listToplevels = Toolkit<GList* (*)()>("gtk_window_list_toplevels");
    const auto freeList = Toolkit<void (*)(GList*)>("g_list_free");
    const auto messageDialogType = Toolkit<unsigned long (*)()>("gtk_message_dialog_get_type");
    const auto isA = Toolkit<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto visible = Toolkit<int (*)(void*)>("gtk_widget_get_mapped");
    const auto width = Toolkit<int (*)(void*)>("gtk_widget_get_allocated_width");
    const auto getProperty = Toolkit<void (*)(void*, const char*, ...)>("g_object_get");
    const auto freeText = Toolkit<void (*)(void*)>("g_free");
    const auto respond = Toolkit<void (*)(void*, int)>("gtk_dialog_response");
    ShownBox shown;
    if (!listToplevels || !freeList || !messageDialogType || !isA || !visible || !width || !getProperty || !freeText ||
        !respond)
        return shown;
    wxTimer poll;
    int polls = 0;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GList* windows = listToplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!isA(w->data, messageDialogType()) || !visible(w->data) || width(w->data) <= 1)
                continue;
            // Let the box settle at its size before it is measured.
            if (++polls < 5)
                break;
            shown.found = true;
            shown.width = width(w->data);
            for (const char* property : {"text", "secondary-text"}) {
                char* text = nullptr;
                getProperty(w->data, property, &text, nullptr);
                if (text) {
                    shown.text += text;
                    freeText(text);
                }
            }
            poll.Stop();
            respond(w->data, -5);  // OK
            break;
        }
        freeList(windows);
    });
    poll.Start(20);
    UserMessageSink* previous = SetUserMessageSink(nullptr);
    InstallWxUserMessageSink();
    ShowMessage(message);
    SetUserMessageSink(previous);
    return shown;
}

const std::string kReplacement = "\xEF\xBF\xBD";

}  // namespace

TEST(MessageBoxGui, PathsThatAreNotUtf8AreShownWithTheirBytesReplaced) {
    const ShownBox box = ShowThroughTheSink("Can't open file: /home/k\xE4ytt\xE4j\xE4/mikrofoni.txt");
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, "Can't open file: /home/k" + kReplacement + "ytt" + kReplacement + "j" + kReplacement +
                            "/mikrofoni.txt");
}

TEST(MessageBoxGui, ABoxWithALongPathStaysNarrowerThanTheScreen) {
    const int screen = wxDisplay(0u).GetClientArea().width;
    for (const char* folder : {"/measurements/", "/mittaukset/\xE4\xE4ni/"}) {
        const std::string path = "/home/user" + std::string(folder) + std::string(3000, 'a') + "/curve.txt";
        const ShownBox box = ShowThroughTheSink("Can't open file: " + path);
        ASSERT_TRUE(box.found) << folder;
        EXPECT_LT(box.width, screen) << folder;
        EXPECT_EQ(box.text.rfind("Can't open file: /home/user/", 0), 0u) << box.text;
        ASSERT_GT(box.text.size(), 20u);
        EXPECT_EQ(box.text.substr(box.text.size() - 10), "/curve.txt") << box.text;
        EXPECT_NE(box.text.find("a...a"), std::string::npos) << box.text;
    }
    // A message that fits is shown as it is.
    const ShownBox plain = ShowThroughTheSink("Can't open file: /home/user/curve.txt");
    ASSERT_TRUE(plain.found);
    EXPECT_EQ(plain.text, "Can't open file: /home/user/curve.txt");
}

// The message boxes of all three programs as the toolkit shows them: a message that carries
// a path shows it even when the path's bytes are not UTF-8, a box with a very long path stays
// narrower than the screen, the path shortened in the middle, and a long refusal keeps every
// word and number for the box to wrap. Each holds on the display the test runs on, whatever
// its size. What the toolkit itself logs for the user comes in the same boxes. The box is found among the toolkit's own windows (it is not a wx window) while it
// is up, measured and answered.
#include "platform/UserMessages.h"
#include "ui/DocumentFiles.h"
#include "ui/MessageText.h"
#include "ui/ToolkitLogRoute.h"
#include "ui/WxUserMessages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>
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

// Runs `show` with the programs' sink installed and reads the box that comes up.
ShownBox ReadTheBoxOf(const std::function<void()>& show) {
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
    show();
    SetUserMessageSink(previous);
    return shown;
}

// Shows `message` through the programs' sink and reads the box that comes up.
ShownBox ShowThroughTheSink(const std::string& message) {
    return ReadTheBoxOf([&] { ShowMessage(message); });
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
        // The words before the path stay; the path keeps its start and its end around "...".
        const std::string prefix = "Can't open file: ";
        ASSERT_EQ(box.text.rfind(prefix + "/home/user/", 0), 0u) << box.text;
        const std::string shown = box.text.substr(prefix.size());
        const std::size_t cut = shown.find("...");
        ASSERT_NE(cut, std::string::npos) << shown;
        const std::string shownPath = ReplaceInvalidUtf8(path);
        EXPECT_EQ(shownPath.rfind(shown.substr(0, cut), 0), 0u) << shown;
        const std::string tail = shown.substr(cut + 3);
        ASSERT_GE(tail.size(), 10u) << shown;
        EXPECT_EQ(shownPath.substr(shownPath.size() - tail.size()), tail) << shown;
    }
    // A message that fits is shown as it is.
    const ShownBox plain = ShowThroughTheSink("Can't open file: /home/user/curve.txt");
    ASSERT_TRUE(plain.found);
    EXPECT_EQ(plain.text, "Can't open file: /home/user/curve.txt");
}

// The longest refusals and server errors the programs show: the box wraps them, every word and
// every number as it was written, and stays on the screen.
TEST(MessageBoxGui, LongRefusalsAreShownWholeWithinTheScreen) {
    const int screen = wxDisplay(0u).GetClientArea().width;
    const char* const messages[] = {
        "Start and stop frequencies must overlap 2.93 - 21769 Hz at this sampling rate and FFT size!",
        "Estimated input full scale is out of range (1 to 100000 mV, L/R difference -50 to 50 dB)!\n"
        "Please check the known input voltage and the input level.",
        "Error (the server studio-interface-main-48k does not answer) initializing driver (studio-interface-main-48k).",
    };
    for (const char* message : messages) {
        const ShownBox box = ShowThroughTheSink(message);
        ASSERT_TRUE(box.found) << message;
        EXPECT_EQ(box.text, message);
        EXPECT_LT(box.width, screen) << message;
    }
}

// What the toolkit logs for the user (here the refusal of a document named on the command line,
// its path 250 characters long) comes in the programs' box, shortened as theirs are: the
// toolkit's own box showed the path whole, wider than the screen.
TEST(MessageBoxGui, TheToolkitsOwnMessagesComeInTheProgramsBoxes) {
    const int screen = wxDisplay(0u).GetClientArea().width;
    const std::string path = "/home/user/measurements/" + std::string(217, 'a') + "/hall.wav";  // 250 long
    const std::string head = "The format of file '/home/user/", tail = "/hall.wav' couldn't be determined.";
    InstallToolkitLogRoute();
    const ShownBox box = ReadTheBoxOf([&] {
        wxLogWarning("The format of file '%s' couldn't be determined.", wxString::FromUTF8(path));
        wxLog::FlushActive();
    });
    InstallToolkitLogRoute(false);
    ASSERT_TRUE(box.found);
    EXPECT_LT(box.width, screen) << box.text;
    EXPECT_EQ(box.text.rfind(head, 0), 0u) << box.text;
    ASSERT_GE(box.text.size(), tail.size()) << box.text;
    EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail) << box.text;
    EXPECT_NE(box.text.find("..."), std::string::npos) << box.text;
}

// The question about unsaved changes names the document: a long name is shortened as in every
// other box, and an answer that is neither Yes nor No leaves the document unsaved and open.
TEST(MessageBoxGui, TheQuestionAboutUnsavedChangesKeepsItsBoxOnTheScreen) {
    const int screen = wxDisplay(0u).GetClientArea().width;
    const std::string title = "loudspeaker_" + std::string(230, 'b') + ".tsd";
    wxDocument doc;
    doc.SetTitle(wxString::FromUTF8(title));
    doc.Modify(true);
    bool answer = true;
    const ShownBox box = ReadTheBoxOf([&] { answer = AskToSaveChanges(doc); });
    ASSERT_TRUE(box.found);
    EXPECT_LT(box.width, screen) << box.text;
    EXPECT_EQ(box.text.rfind("Do you want to save changes to loudspeaker_", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("..."), std::string::npos) << box.text;
    EXPECT_FALSE(answer);
    EXPECT_TRUE(doc.IsModified());
    // With nothing to save nothing is asked.
    doc.Modify(false);
    EXPECT_TRUE(AskToSaveChanges(doc));
}

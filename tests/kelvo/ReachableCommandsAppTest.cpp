// Every command of each mode is where the user looks for it: the whole program is started, the
// mode is chosen from its own menu, and the frame's real menu bar, tool bar and dialog bars are
// walked against the mode's table (text, number, accelerator, and the menu that holds it where
// that is fixed). Commands of subsystems that are not built yet are listed by the subsystem they
// wait for; one of them showing up fails the walk, so the list shrinks as they arrive. Then every
// button of the mode's bars is clicked the way the toolkit delivers a click, and its effect is
// checked, so a button whose event nobody hears cannot pass.
#include "analyser/RtaView.h"
#include "core/SettingsRecords.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/MenuWalk.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/BarCommands.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Checks the running program against hand-written tables, one ModeTable per mode, and then checks
// that bar buttons have effects. Each test goes through InMode, which starts the program in a
// child process, switches mode by a menu command and hands the live frame to the test's body. The
// walks collect their findings in a Problems list, whose Report becomes the child's exit code, and
// the parent only compares that code with 0. Menus and bars are both walked for the
// impulse-response and analyser modes, while the two frequency-response modes have only their
// menus and some enabled states checked.
wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// ---- what each mode offers ----

// A command that waits for a subsystem not yet built.
struct WaitingCommand {
    // Written as the table's number; WalkMenu passes it through WxId before looking it up in the
    // menus.
    int Id;
    const char* Subsystem;
};

// A button is identified by command and label together. Labels alone are ambiguous, since the
// impulse-response bars hold three buttons called "Max" with the commands 1499, 1083 and 1087.
struct BarButton {
    int Bar;
    int Command;
    const char* Label;
};

struct BarChoice {
    int Bar;
    int Id;
    // The complete contents in display order; WalkBars fails on an extra, missing or reordered
    // item.
    std::vector<const char*> Items;
};

// Controls without items: edits, spins, labels and group boxes, found by number or text.
struct BarPart {
    int Bar;
    int Id;              // wxID_ANY: found by its text
    const char* Text;    // label or group title; nullptr for an edit or a spin
};

// Both help texts are compared exactly, so rewording a prompt in the program means changing its
// row here too.
struct Tool {
    int Id;
    const char* ShortHelp;
    const char* LongHelp;
};

// What a mode must offer. Bars, Buttons and the items of Choices are matched in both directions,
// so something extra on the frame fails as well. Parts and Tools are only checked for presence: a
// new label or tool that has no row goes unnoticed.
struct ModeTable {
    int Mode;
    std::vector<MenuCommand> Menu;
    std::vector<WaitingCommand> Waiting;
    // Exactly the bars that must be visible; any other bar known to WalkBars has to be hidden in
    // this mode.
    std::vector<int> Bars;
    std::vector<BarButton> Buttons;
    std::vector<BarChoice> Choices;
    std::vector<BarPart> Parts;
    std::vector<Tool> Tools;
};

// The framework's own commands are the toolkit's stock ones.
int WxId(int command) {
    // Numbers without a stock counterpart pass through unchanged, so the function can be applied
    // to every row of a table. Without the two mapped cases the About and User Manual rows would
    // be looked up under numbers the menus do not use.
    switch (command) {
    case 57664: return wxID_ABOUT;
    case 57667: return wxID_HELP;
    default: return command;
    }
}

constexpr const char* kDirectivity = "directivity and turntable";

// Commands both modes share: the Setup menu's dialogs of later subsystems, the meters of the
// Tools menu, the document's directivity window and the two transfer-function modes.
std::vector<WaitingCommand> SharedWaiting() {
    // With an empty list the waiting check in WalkMenu has nothing to look for. A row added here
    // reaches all four modes, because the single-channel table is a copy of the dual-channel one.
    return {};
}

// The third field of a row names the menu that must hold the command; rows without it leave the
// place open. The vector is returned by value, so each mode can append its own rows without
// touching another mode's table.
std::vector<MenuCommand> SharedMenu() {
    return {{32798, "&Impulse response / Signal time record", "Mode"},
            {32796, "Spectrum &Analyzer", "Mode"},
            {32797, "&Dual channel - frequency response", "Mode"},
            {32799, "&Single channel - frequency response", "Mode"},
            {32771, "&Audio devices"},
            {186, "&Calibrate devices"},
            {37748, "&Directivity Patterns", "File"},
            {37787, "Save in .&wav file"},
            {37918, "&Define multitone output  filter "},
            {32862, "C&olors and grid style"},
            {37689, "Thick &Lines"},
            {37878, "Thick &Grid"},
            {37900, "A&pply to all graphs"},
            {37739, "&Use 64-bit FFT"},
            {37675, "&FR compensation"},
            {37903, "Ar&tificial mouth FR compensation"},
            {37904, "&Noise and speech levels for STI estimation "},
            {37707, "&Integrating SPL meter"},
            {37842, "&Levels of two input channels "},
            {37816, "&Octave SPL and Noise Rating"},
            {37839, "&Third octave SPL and Loudness"},
            {37863, "Third octave SPL and Loudness Time &Record"},
            {37859, "&Environment data"},
            {57667, "&User Manual ..."},
            {57664, "&About ..."}};
}

ModeTable ImpulseResponseMode() {
    ModeTable t;
    t.Mode = kModeImpulseResponse;
    t.Menu = SharedMenu();
    // Rows with equal or nearly equal texts are told apart by their number and menu: ".&WAV file"
    // is 37687 under the impulse response import but 37930 under the signal time record import. A
    // tab in a text separates the label from its accelerator.
    const std::vector<MenuCommand> own = {
        // the document
        {188, "&Load and sum"},
        {37780, "&Set as overlay"},
        {37782, "&Delete overlay"},
        {37783, "&Load as overlay"},
        {37781, "Overlay &Info"},
        {37844, "Op&tions"},
        {37687, ".&WAV file", "Import Impulse Response from..."},
        {37704, "&ASCII file (.txt)", "Import Impulse Response from..."},
        {37862, "WinMLS .WM&B file", "Import Impulse Response from..."},
        {37685, "&MLSSA .TIM file", "Import Impulse Response from..."},
        {37702, "MLSSA ASCII file (.&txt)", "Import Impulse Response from..."},
        {37930, ".&WAV file", "Import Signal Time Record from..."},
        {37928, "&ASCII file (.txt)", "Import Signal Time Record from..."},
        {165, "&ASCII (.txt) file", "Export as..."},
        {37764, "Excel .&CSV file", "Export as..."},
        {37695, "&MLSSA ASCII file", "Export as..."},
        {37932, ".WAV file (&PCM 16-bit)", "Export as..."},
        {37811, ".WA&V file (FLOAT 32-bit)", "Export as..."},
        // the frame
        {32791, "Setup Generator &signals"},
        {150, "Anal&ysis parameters"},
        // the view
        {37545, "&B/W background color\tCtrl+B"},
        {32818, "Set &Marker"},
        {32819, "&Delete Marker"},
        {37742, "&Gate time  (m @ 344m/s)"},
        {57634, "&Copy\tCtrl+C"},
        {32803, "&Invert"},
        {32804, "&Rotate at cursor"},
        {37858, "&Truncate to [cursor, marker]"},
        {185, "&Scale amplitude"},
        {37856, "Resample to &lower frequency"},
        {37857, "Scale acoustic &model response"},
        {172, "Impulse &response / Time record\tCtrl+R"},
        {37852, "&Signal time record\tCtrl+T"},
        {32828, "&ETC -Impulse Response Envelope"},
        {183, "Step respo&nse"},
        {190, "&Info"},
        {32836, "Single-gated smoothed &Frequency response / Spectrum"},
        {32822, "&Unsmoothed DFT frequency response / Spectrum"},
        {37785, "&Dual-gated smoothed frequency response"},
        {37803, "Fre&quency response and distortions"},
        {32835, "&Cumulative spectrum"},
        {37756, "&Burst decay"},
        {32832, "&Modulation transfer fuction"},
        {32833, "&STI"},
        {32834, "&RASTI"},
        {37901, "STI&PA"},
        {37902, "S&TITEL"},
        {32831, "Acoustical ener&gy decay ", "Analysis"},
        {37826, "&Graphical presentation for 1/1 octave bands", "Automatic ISO3382 evaluation"},
        {37825, "&Table presentation for 1/1 octave bands", "Automatic ISO3382 evaluation"},
        {37829, "G&raphical presentation for 1/3 octave bands", "Automatic ISO3382 evaluation"},
        {37828, "Ta&ble presentation for 1/3 octave bands", "Automatic ISO3382 evaluation"},
        {37814, "&Setup ", "Automatic ISO3382 evaluation"},
        {37830, "Spatia&l acoustical parameters"},
        {37877, "&Rotating turntable"},
        {37871, "Spatial impulse response &group record\tCtrl+G"},
        {37876, "Export (spatial) &Frequency response "},
    };
    // The mode's own rows are added to the shared ones, so one pass of WalkMenu covers both.
    t.Menu.insert(t.Menu.end(), own.begin(), own.end());
    t.Waiting = SharedWaiting();
    // These two bars must be visible and the remaining ones hidden, so the list has to change
    // together with the frame's rule for this mode.
    t.Bars = {158, 1078};
    // Each row here also needs a step in the test that clicks the impulse-response bars, since
    // that test fails on any button it did not click.
    t.Buttons = {{158, 1302, "Get"}, {158, 1301, "Zero"}, {158, 1098, "Inv"}, {158, 1499, "Max"},
                 {1078, 1099, "Set"}, {1078, 1101, "Del"}, {1078, 1089, "Null"}, {1078, 1083, "Max"},
                 {1078, 1084, "Min"}, {1078, 1087, "Max"}, {1078, 1088, "Min"}};
    t.Choices = {{158, 1074, {"1k", "2k", "4k", "8k", "16k", "32k", "64k", "128k", "256k", "512k"}},
                 {158, 1095, {"Uniform", "Hann 12%", "Hann 25%", "Hann 50%"}},
                 {158, 1569, {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop", "Exp"}}};
    // Rows with wxID_ANY are matched by label or group title, and rows with a number must be an
    // edit or a spin control.
    t.Parts = {{158, wxID_ANY, "IR Wnd"}, {158, wxID_ANY, "Sig Wnd"}, {158, wxID_ANY, "PreDelay (ms)"},
               {158, 1296, nullptr},      {1078, wxID_ANY, "Marker"}, {1078, wxID_ANY, "Offset"},
               {1078, wxID_ANY, "Gain"},  {1078, wxID_ANY, "Zoom"},   {1078, wxID_ANY, "Scroll"},
               {1078, 1309, nullptr},     {1078, 1312, nullptr},      {1078, 1085, nullptr},
               {1078, 1086, nullptr}};
    // 1499 and 1098 also appear as buttons on bar 158: the same command is offered in two places,
    // and each place is checked separately.
    t.Tools = {{1499, "Cursor at max", "Set cursor at max. position"},
               {32770, "Remove DC", "Removes DC"},
               {1098, "Invert phase", "Inverts phase"}};
    return t;
}

ModeTable AnalyzerMode() {
    ModeTable t;
    t.Mode = kModeSpectrumAnalyzer;
    t.Menu = SharedMenu();
    // The same number can carry another text in another mode: 32791 reads "&Configure" here and
    // "Setup Generator &signals" in the impulse-response mode. That is why such rows stay out of
    // SharedMenu.
    const std::vector<MenuCommand> own = {
        // the frame
        {32772, "&Run", "Recorder"},
        {32774, "&Stop", "Recorder"},
        {32779, "&Run", "Generator"},
        {32780, "&Stop", "Generator"},
        {32791, "&Configure", "Generator"},
        {37674, "&Measurement"},
        {32776, "&Graph setup"},
        // the view
        {165, "&ASCII file"},
        {37758, "&CSV file"},
        {37696, "&Set as overlay\tCtrl+A"},
        {37697, "&Delete overlay"},
        {37698, "&Load overlay"},
        {37699, "Sa&ve overlay"},
        {37849, "Show diffe&rence from overlay"},
        {37920, "Set as target &Fixed overlay curve", "Overlay"},
        {37921, "L&oad target curve from .txt file", "Overlay"},
        {37922, "D&elete all target curves ", "Overlay"},
        {37924, "Delete last target c&urve", "Overlay"},
        {37934, "Save multitone overlays in &ASCII files", "Overlay"},
        {57634, "&Copy\tCtrl+C"},
        {37545, "&B/W background color\tCtrl+B"},
        {194, "&Fit graph top"},
        {37530, "&Lin"},
        {37531, "Lo&g"},
        {37532, "Octave &Smoothing"},
        {37533, "Octave &Bands"},
        {37534, "1/&1 octave"},
        {37535, "1/&2 octave"},
        {37536, "1/&3 octave"},
        {37537, "1/&6 octave"},
        {37538, "1/&9 octave"},
        {37539, "1/12 &octave"},
        {37541, "1/2&4 octave"},
        {32866, "dB &FS"},
        {32867, "dB &V (SPL)"},
        {32868, "&PSD"},
        {37557, "&dBV"},
        {37568, "dB&u"},
        {37559, "dB &re 20 uPa"},
        {37560, "dB re &1 Pa"},
        {32870, "&None"},
        {32871, "&A"},
        {32872, "&B"},
        {32873, "&C"},
        {32877, "&Rms Level"},
        {32878, "&Distortion"},
        {32879, "Distortion+&Noise"},
        {32778, "&Spectrum scaling"},
        {177, "&View time record"},
        {57607, "&Print...", "File"},
        {57609, "Print Pre&view", "File"},
    };
    t.Menu.insert(t.Menu.end(), own.begin(), own.end());
    t.Waiting = SharedWaiting();
    t.Bars = {140, 218};
    // 194 and 32776 are menu commands of this mode as well, so the "Fit" and "Set" buttons have to
    // report the same numbers as their menu items.
    t.Buttons = {{140, 1067, "Reset"}, {218, 194, "Fit"}, {218, 32776, "Set"}};
    // The items are the literal texts of the lists, so even the sample rates and lengths are
    // compared as strings and not as numbers.
    t.Choices = {{140, 1046, {"External", "White noise", "Pink noise", "PN white", "PN pink", "PN speech", "Sine",
                              "Two Sine", "Multitone", "Square", "Triangle", "Jitter test"}},
                 {140, 1261, {"Left", "Right"}},
                 {140, 1000, {"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"}},
                 {140, 1002, {"4096", "8192", "16384", "32768", "65536", "131072"}},
                 {140, 1010, {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"}},
                 {140, 1066, {"None", "Linear", "Exp", "Peak Hold"}}};
    t.Parts = {{218, 1104, nullptr},       {218, 1207, nullptr},        {218, 1209, nullptr},
               {218, 1208, nullptr},       {218, wxID_ANY, "Top"},      {218, wxID_ANY, "Range"},
               {218, wxID_ANY, "FrHigh"},  {218, wxID_ANY, "FrLow"}};
    return t;
}

// Fills in only the menu side of the table. Bars stays empty, which WalkBars would read as a
// demand that every bar be hidden, so this table suits WalkMenu alone until its bar rows are
// written.
ModeTable DualChannelMode() {
    ModeTable t;
    t.Mode = kModeDualChannelFr;
    t.Menu = SharedMenu();
    const std::vector<MenuCommand> own = {
        // the frame
        {32772, "&Run", "Recorder"},
        {32774, "&Stop", "Recorder"},
        {37674, "&Measurement"},
        {32776, "&Graph setup"},
        {37720, "Save as P&IR"},
        // the view
        {165, "&ASCII file", "Export..."},
        {37758, "&CSV file", "Export..."},
        {37696, "&Set as overlay\tCtrl+A", "Overlay"},
        {37697, "&Delete overlay", "Overlay"},
        {37698, "&Load overlay", "Overlay"},
        {37699, "Sa&ve overlay", "Overlay"},
        {37849, "Show diffe&rence from overlay", "Overlay"},
        {37925, "Set as target &Fixed overlay", "Overlay"},
        {37752, "Load &target curve from .txt file", "Overlay"},
        {37693, "&Generate target filter response", "Overlay"},
        {37694, "D&elete all target curves", "Overlay"},
        {37926, "Delete l&ast target curve", "Overlay"},
        {57634, "&Copy\tCtrl+C"},
        {37545, "&B/W background color\tCtrl+B"},
        {194, "&Fit graph top"},
        {177, "&View time record"},
        {37779, "View Crosscorrelation /  &delay estimation"},
        {37530, "&Lin"},
        {37531, "Lo&g"},
        {37532, "Octave &Smoothing"},
        {37533, "Octave &Bands"},
        {37534, "1/&1 octave"},
        {37535, "1/&2 octave"},
        {37536, "1/&3 octave"},
        {37537, "1/&6 octave"},
        {37538, "1/&9 octave"},
        {37539, "1/12 &octave"},
        {37541, "1/2&4 octave"},
        {37562, "dB re 20 uPa/&V"},
        {37563, "dB re 20 uPa/2.&83V"},
        {37564, "dB re &1 Pa/V"},
        {57607, "&Print...", "File"},
        {57609, "Print Pre&view", "File"},
    };
    t.Menu.insert(t.Menu.end(), own.begin(), own.end());
    t.Waiting = SharedWaiting();
    return t;
}

// The single-channel mode shares menu 130 with the dual-channel one; its view leaves the
// cross-correlation disabled.
ModeTable SingleChannelMode() {
    // Only the mode number differs from the copied table. A row added to DualChannelMode is
    // therefore demanded of the single-channel mode too, and a command found in just one of them
    // has to be added after this copy.
    ModeTable t = DualChannelMode();
    t.Mode = kModeSingleChannelFr;
    return t;
}

// ---- walking the real frame ----

void CollectWindows(wxWindow* parent, std::vector<wxWindow*>& all) {
    // Walks depth first and lists a child before its own children; the parent itself is not
    // included. The recursion is needed because controls may sit inside panels or boxes and not
    // directly on the bar.
    for (wxWindow* child : parent->GetChildren()) {
        all.push_back(child);
        CollectWindows(child, all);
    }
}

std::vector<wxWindow*> Descendants(wxWindow* parent) {
    std::vector<wxWindow*> all;
    CollectWindows(parent, all);
    return all;
}

// Keeps the order of Descendants and picks buttons by their runtime class, so nested buttons are
// found and labels, edits and lists drop out.
std::vector<wxButton*> Buttons(wxWindow* bar) {
    std::vector<wxButton*> buttons;
    for (wxWindow* w : Descendants(bar))
        if (auto* b = wxDynamicCast(w, wxButton))
            buttons.push_back(b);
    return buttons;
}

// Command and label must both match, and the first match in walking order wins. A null result
// means no such button, and callers have to check it before clicking. The bar itself must not be
// null, because its children are read straight away.
wxButton* FindButton(wxWindow* bar, int command, const char* label) {
    for (wxButton* b : Buttons(bar))
        if (BarButtonCommand(b) == command && b->GetLabel() == label)
            return b;
    return nullptr;
}

// Every failure of a walk, reported together from the child.
class Problems {
public:
    // Takes any mix of streamable values and joins them in order into one line, without
    // separators, so callers write the spaces into their texts.
    template <typename... Parts>
    void Add(const Parts&... parts) {
        std::ostringstream text;
        (text << ... << parts);
        list_.push_back(text.str());
    }
    // Prints every collected line to stderr and turns the list into an exit code: 0 when nothing
    // was found, otherwise 1 whatever the number of problems. A test body returns this value,
    // which is how findings made in the child reach the EXPECT_EQ in the parent.
    int Report() const {
        for (const std::string& p : list_)
            std::fprintf(stderr, "%s\n", p.c_str());
        return list_.empty() ? 0 : 1;
    }

private:
    std::vector<std::string> list_;
};

// Checks the mode's rows against the menu bar as it stands at the moment of the call. The bar is
// passed in afresh for each walk, since a mode switch replaces the menus.
void WalkMenu(const ModeTable& t, wxMenuBar* bar, Problems& problems) {
    // A multimap, because one command number may occur in more than one place of the menu bar.
    const std::multimap<int, FoundItem> items = MenuItems(bar);
    for (const std::string& problem : MenuTableProblems(items, t.Menu, WxId))
        problems.Add("mode ", t.Mode, ": ", problem);
    // The reverse of the table check: a waiting command that does appear is reported, so its row
    // has to move from the waiting list to the menu table.
    for (const WaitingCommand& w : t.Waiting)
        if (items.count(WxId(w.Id)) != 0)
            problems.Add("mode ", t.Mode, ": ", w.Id, ", listed as waiting for ", w.Subsystem,
                         ", is in the menus: give it a row of the table");
}

// Compares bars, buttons, lists, other parts and tools with the table. It carries on after most
// mismatches, so that one run reports as many of them as possible.
void WalkBars(const ModeTable& t, CMainFrame* frame, Problems& problems) {
    // Every bar is tested for the wanted state, shown or hidden. 159 is in neither of the two
    // tables walked here, so it must stay hidden in both modes.
    for (int id : {140, 159, 158, 1078, 218}) {
        const bool wanted = std::find(t.Bars.begin(), t.Bars.end(), id) != t.Bars.end();
        if (!frame->Bar(id) || frame->Bar(id)->IsShown() != wanted)
            problems.Add("mode ", t.Mode, ": bar ", id, wanted ? " is not shown" : " is shown");
    }
    // This loop goes from the table to the frame and finds missing buttons; the next one goes from
    // the frame to the table and finds surplus ones. Neither could replace the other.
    for (const BarButton& b : t.Buttons)
        if (!FindButton(frame->Bar(b.Bar), b.Command, b.Label))
            problems.Add("mode ", t.Mode, ": bar ", b.Bar, " has no button \"", b.Label, "\" for ", b.Command);
    // And no button the table does not know (its click would be checked by nobody).
    for (int id : t.Bars)
        for (wxButton* button : Buttons(frame->Bar(id))) {
            bool known = false;
            // The bar is part of the match, so a known button that turns up on the wrong bar is
            // still reported.
            for (const BarButton& b : t.Buttons)
                known = known || (b.Bar == id && b.Command == BarButtonCommand(button) && button->GetLabel() == b.Label);
            if (!known)
                problems.Add("mode ", t.Mode, ": bar ", id, " holds a button \"", button->GetLabel().utf8_string(),
                             "\" the table does not know");
        }
    for (const BarChoice& c : t.Choices) {
        // wxDynamicCast gives null both when no window has this number and when the window is not
        // a wxChoice, so one test covers the two cases.
        auto* choice = wxDynamicCast(frame->Bar(c.Bar)->FindWindow(c.Id), wxChoice);
        if (!choice) {
            problems.Add("mode ", t.Mode, ": bar ", c.Bar, " has no list ", c.Id);
            // The list's strings are read below, so a missing list ends this row here.
            continue;
        }
        std::vector<std::string> items;
        for (const wxString& item : choice->GetStrings())
            items.push_back(item.utf8_string());
        // The expected texts are first copied into std::string objects, so that contents are
        // compared and not pointers. Vector equality then also demands the same count and order.
        if (items != std::vector<std::string>(c.Items.begin(), c.Items.end()))
            problems.Add("mode ", t.Mode, ": list ", c.Id, " of bar ", c.Bar, " holds other items");
    }
    for (const BarPart& p : t.Parts) {
        bool found = false;
        for (wxWindow* w : Descendants(frame->Bar(p.Bar))) {
            // The number alone is not enough: the window must also be a text edit or a spin
            // control, so another kind of control that happens to use the number does not satisfy
            // the row.
            if (p.Id != wxID_ANY)
                found = found || (w->GetId() == p.Id && (wxDynamicCast(w, wxTextCtrl) || wxDynamicCast(w, wxSpinButton)));
            else if (wxDynamicCast(w, wxStaticText) || wxDynamicCast(w, wxStaticBox))
                found = found || w->GetLabel() == p.Text;
        }
        if (!found)
            problems.Add("mode ", t.Mode, ": bar ", p.Bar, " lacks ", p.Text ? p.Text : "control ", p.Id);
    }
    // The frame may have no tool bar. Each tool the table lists is then reported as missing, and a
    // mode without tool rows passes.
    wxToolBar* tools = frame->GetToolBar();
    for (const Tool& tool : t.Tools) {
        const wxToolBarToolBase* found = tools ? tools->FindById(tool.Id) : nullptr;
        if (!found)
            problems.Add("mode ", t.Mode, ": the tool bar has no ", tool.Id);
        else if (found->GetShortHelp() != tool.ShortHelp || found->GetLongHelp() != tool.LongHelp)
            problems.Add("mode ", t.Mode, ": tool ", tool.Id, " prompts \"", found->GetLongHelp().utf8_string(), "\" / \"",
                         found->GetShortHelp().utf8_string(), "\"");
    }
}

// Sends the menu event straight to the frame, which handles it before this function returns, so
// callers can test the effect on the next line. The event goes out whether or not the item is
// enabled, which is why enabled states are checked separately through ItemEnabled.
void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// A click as the toolkit delivers it: the button's own event, from the button.
void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // Processed at once, and as a command event it travels up from the button to its parents until
    // somebody handles it. If the handler opens a modal dialog, this call does not return until
    // that dialog ends.
    button->GetEventHandler()->ProcessEvent(event);
}

// Whether the menu item is enabled after the frame's update handlers ran over its menu.
bool ItemEnabled(CMainFrame* frame, int id) {
    // FindItem also fills in the menu that directly holds the item, which may be a submenu. Only
    // that menu needs its update handlers run. An item that is not in the menu bar counts as
    // disabled, so a test that expects "disabled" needs other proof that the item exists.
    wxMenu* menu = nullptr;
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id, &menu);
    if (!item)
        return false;
    menu->UpdateUI(frame->GetEventHandler());
    return item->IsEnabled();
}

// Delivers only the key-down event, with no character or key-up event after it, so it reaches just
// the code that listens for key-down on this window.
void Key(wxWindow* window, int code, bool ctrl = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Starts the program in a child process, switches to `mode` through its menu command and
// runs `body` on the frame; the child's exit code.
int InMode(int mode, const std::function<int(CMainFrame*, CRtaApp*, RecordingMessages&)>& body) {
    // Lives in the parent until InChild has returned, so the folder outlasts the program that uses
    // it.
    TempFolder config;
    return InChild([&] {
        // Must come before StartApplication, so that the program looks for its settings in the
        // temporary folder and not in the user's own. It is set inside the child, which leaves the
        // environment of the test process as it was.
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        // The mode has to be offered by the menus the program starts with; otherwise the event
        // below would test a command that no user could choose.
        CHILD_CHECK(frame->GetMenuBar()->FindItem(mode) != nullptr);
        Command(mode);
        // Confirms the switch before the body runs, so a failed switch is not mistaken for a long
        // list of missing commands.
        CHILD_CHECK(frame->Mode == mode);
        WaitUntilIdle();
        const int code = body(frame, app, messages);
        // Bodies may change the document, and wxWidgets asks about saving when a modified one is
        // closed. Clearing the flag keeps that question from coming up in a child that nobody is
        // watching.
        if (auto* doc = app->DocManager()->GetCurrentDocument())
            doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return code;
    });
}

TEST(ReachableCommands, EveryModeOffersItsCommandsInItsMenusAndBars) {
    // Each table gets a child process of its own, so settings and windows of one mode cannot leak
    // into the walk of the next.
    for (const ModeTable& table : {ImpulseResponseMode(), AnalyzerMode()}) {
        // The impulse-response mode is also walked after a round trip through the analyser:
        // its menus are built anew at every switch.
        const int code = InMode(table.Mode, [&](CMainFrame* frame, CRtaApp*, RecordingMessages&) {
            Problems problems;
            WalkMenu(table, frame->GetMenuBar(), problems);
            WalkBars(table, frame, problems);
            if (table.Mode == kModeImpulseResponse) {
                // Command returns only after the switch is handled, so both switches are complete
                // before the second walk. Findings of both walks land in the same list.
                Command(kModeSpectrumAnalyzer);
                Command(kModeImpulseResponse);
                WalkMenu(table, frame->GetMenuBar(), problems);
                WalkBars(table, frame, problems);
            }
            return problems.Report();
        });
        EXPECT_EQ(code, 0) << "mode " << table.Mode;
    }
}

// Walks the menu, then checks enabled states in the condition right after the start, with the
// input closed and no overlay set. WalkMenu runs first because ItemEnabled cannot tell a missing
// item from a disabled one.
TEST(ReachableCommands, TheDualChannelModeOffersItsViewsCommands) {
    const ModeTable table = DualChannelMode();
    const int code = InMode(table.Mode, [&](CMainFrame* frame, CRtaApp*, RecordingMessages&) {
        Problems problems;
        WalkMenu(table, frame->GetMenuBar(), problems);
        // Export, time record and cross-correlation wait for a closed input.
        for (int id : {165, 37758, 177, 37779})
            if (!ItemEnabled(frame, id))
                problems.Add("mode ", table.Mode, ": ", id, " is disabled with the input closed");
        // Overlay commands that need an overlay, and fixed overlays outside the octave axes.
        for (int id : {37697, 37699, 37925})
            if (ItemEnabled(frame, id))
                problems.Add("mode ", table.Mode, ": ", id, " is enabled without its overlay or axis");
        return problems.Report();
    });
    EXPECT_EQ(code, 0);
}

// Same walk as for the dual-channel mode, but 37779 moves from the commands that must be enabled
// to those that must be disabled.
TEST(ReachableCommands, TheSingleChannelModeOffersItsViewsCommands) {
    const ModeTable table = SingleChannelMode();
    const int code = InMode(table.Mode, [&](CMainFrame* frame, CRtaApp*, RecordingMessages&) {
        Problems problems;
        WalkMenu(table, frame->GetMenuBar(), problems);
        for (int id : {165, 37758, 177})
            if (!ItemEnabled(frame, id))
                problems.Add("mode ", table.Mode, ": ", id, " is disabled with the input closed");
        // No overlay, no octave axis yet, and no cross-correlation in this mode.
        for (int id : {37697, 37699, 37925, 37779})
            if (ItemEnabled(frame, id))
                problems.Add("mode ", table.Mode, ": ", id, " is enabled in the single-channel mode");
        return problems.Report();
    });
    EXPECT_EQ(code, 0);
}

// Follows the item through a whole cycle: disabled at the start, enabled once an overlay is set,
// disabled again after deletion. The document's overlay pointer is checked beside the menu, so a
// wrong state can be traced to the command or to the update handler.
TEST(ReachableCommands, DeleteOverlayIsEnabledOnlyWhileAnOverlayExists) {
    const int code = InMode(kModeImpulseResponse, [](CMainFrame* frame, CRtaApp* app, RecordingMessages&) {
        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        CHILD_CHECK(doc && !doc->OverlaySamples);
        CHILD_CHECK(!ItemEnabled(frame, ID_OVERLAY_DELETE));
        Command(ID_OVERLAY_SET);  // from the menu, as the user chooses it
        CHILD_CHECK(doc->OverlaySamples != nullptr);
        CHILD_CHECK(ItemEnabled(frame, ID_OVERLAY_DELETE));
        Command(ID_OVERLAY_DELETE);
        CHILD_CHECK(!doc->OverlaySamples);
        // ItemEnabled runs the update handlers again on each call, so this reads the state after
        // the deletion and not one left from before.
        CHILD_CHECK(!ItemEnabled(frame, ID_OVERLAY_DELETE));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Loads a small artificial record and clicks each button of the two bars once. For every step the
// expected effect must be absent before the click and present after it, which proves that the
// click caused it.
TEST(ReachableCommands, EveryButtonOfTheImpulseResponseBarsDoesItsCommand) {
    const int code = InMode(kModeImpulseResponse, [](CMainFrame* frame, CRtaApp* app, RecordingMessages& messages) {
        auto* view = wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView);
        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        CHILD_CHECK(view && doc);
        // The header must describe the same 4096 samples that are filled below, and the rate of
        // 48000 is what the pre-delay expected from "Get" is computed with.
        doc->Header.NumSamples = 4096;
        doc->Header.SampleRate = 48000;
        doc->Header.SampleRateKHz = 48;
        doc->Header.RecordKind = 1;
        std::fill(doc->Samples, doc->Samples + 4096, 0.0f);
        // The only two nonzero samples. The one at 1000 is larger in magnitude, so "Max" must put
        // the cursor there although it is negative, and the opposite signs show that "Inv" flips
        // each sample.
        doc->Samples[1000] = -0.5f;
        doc->Samples[1001] = 0.25f;
        doc->UpdateAllViews();
        view->Redraw();  // lays the plot out: the offset steps are a share of its height
        // A reference to the view's live model, so the Done checks below see the state after each
        // click.
        const PirGraphModel& m = view->Model();
        wxWindow* canvas = view->Canvas();
        wxTextCtrl* preDelay = wxDynamicCast(frame->Bar(158)->FindWindow(1296), wxTextCtrl);
        CHILD_CHECK(preDelay);

        // Each button once, in an order in which every click changes something.
        struct Step {
            int Bar, Command;
            const char* Label;
            // May be empty; it prepares a state in which the click has something to change.
            std::function<void()> Before;
            std::function<bool()> Done;
        };
        // The steps build on each other and cannot be reordered freely. "Set" needs the cursor
        // that "Max" left at 1000, "Del" needs that marker, and "Zero" undoes what "Get" stored.
        // The later zoom "Max" needs the marker at 300 and the cursor at 1000 left by the "Get"
        // step, and zoom "Min" undoes that zoom.
        const std::vector<Step> steps = {
            {158, 1499, "Max", [&] { Key(canvas, WXK_HOME); }, [&] { return m.Cursor() == 1000; }},
            {1078, 1099, "Set", nullptr, [&] { return m.Marker() == 1000; }},
            {1078, 1101, "Del", nullptr, [&] { return m.Marker() == -1; }},
            {158, 1302, "Get", [&] { Key(canvas, WXK_HOME, true); },  // marker at 300, cursor at 1000
             [&] {
                 // From marker 300 to cursor 1000 is 700 samples, and 700*1000/48000 = 14.5833 ms.
                 // The setting is compared with a tolerance because it is a float, and the edit
                 // must show it rounded to three decimals.
                 return std::fabs(GetPirAnalysisSettings()->PreDelay - 700 * 1000.0f / 48000) < 1e-3f &&
                        preDelay->GetValue() == "14.583";
             }},
            {158, 1301, "Zero", nullptr,
             [&] { return GetPirAnalysisSettings()->PreDelay == 0.0f && preDelay->GetValue() == "0.000"; }},
            {158, 1098, "Inv", nullptr, [&] { return doc->Samples[1000] == 0.5f && doc->Samples[1001] == -0.25f; }},
            {1078, 1083, "Max", nullptr, [&] { return m.VerticalScale() == 1; }},
            {1078, 1084, "Min", nullptr, [&] { return m.VerticalScale() == 512; }},
            {1078, 1089, "Null",
             [&] {
                 auto* spin = frame->Bar(1078)->FindWindow(1309);
                 // Plays one upward step of the offset spin, so that "Null" has an offset to
                 // remove.
                 wxSpinEvent up(wxEVT_SPIN_UP, 1309);
                 up.SetEventObject(spin);
                 spin->GetEventHandler()->ProcessEvent(up);
             },
             [&] { return m.VerticalOffset() == 0; }},
            {1078, 1087, "Max", nullptr, [&] { return m.FirstSample() == 300 && m.LastSample() >= 1000; }},
            {1078, 1088, "Min", nullptr,
             [&] {
                 // Zoomed out fully: the view starts at sample 0 and packs as many samples into a
                 // pixel as the model allows.
                 return m.FirstSample() == 0 && m.PixelsPerSample() == 1 &&
                        m.SamplesPerPixel() == m.MaxSamplesPerPixel();
             }},
        };
        Problems problems;
        for (const Step& s : steps) {
            wxButton* button = FindButton(frame->Bar(s.Bar), s.Command, s.Label);
            if (!button) {
                problems.Add("bar ", s.Bar, " has no button \"", s.Label, "\"");
                // Without the button there is nothing to click, but the remaining steps still run.
                // A later step that relied on this one may then be reported too, so the first line
                // printed is the one to look at first.
                continue;
            }
            if (s.Before)
                s.Before();
            // If the spin had no effect, the offset would still be 0 and the step would prove
            // nothing. This message names that cause next to the general one below.
            if (s.Command == 1089 && m.VerticalOffset() == 0)
                problems.Add("the offset spin did not move the record, so \"Null\" shows nothing");
            if (s.Done())
                problems.Add("before \"", s.Label, "\" (", s.Command, ") its effect is already there");
            Click(button);
            if (!s.Done())
                problems.Add("\"", s.Label, "\" (", s.Command, ") of bar ", s.Bar, " did nothing");
        }
        // Every button of the two bars had its step.
        for (int bar : {158, 1078})
            for (wxButton* button : Buttons(frame->Bar(bar))) {
                // Matches by bar and command, so a button newly added to either bar fails here
                // until it gets a step of its own.
                bool clicked = false;
                for (const Step& s : steps)
                    clicked = clicked || (s.Bar == bar && s.Command == BarButtonCommand(button));
                if (!clicked)
                    problems.Add("button ", BarButtonCommand(button), " of bar ", bar, " was not clicked");
            }
        // None of these commands should need to tell the user anything, so a single message is a
        // failure even if all effects are right.
        if (!messages.shown.empty())
            problems.Add("a message was shown: ", messages.shown[0]);
        return problems.Report();
    });
    EXPECT_EQ(code, 0);
}

// Checks the three analyser buttons one after another, each from a state that differs from its
// expected result, and then makes sure the two bars hold no others.
TEST(ReachableCommands, EveryButtonOfTheAnalyserBarsDoesItsCommand) {
    const int code = InMode(kModeSpectrumAnalyzer, [](CMainFrame* frame, CRtaApp* app, RecordingMessages& messages) {
        auto* view = wxDynamicCast(app->DocManager()->GetCurrentView(), CRtaView);
        CHILD_CHECK(view);
        Problems problems;

        // "Reset" restarts the averaging count.
        GetRtaSettings()->AveragingType = 1;
        // Any value other than 1 would do: the count restarts at 1, not 0, so the change shows
        // only from a different start.
        frame->AvgCounter = 7;
        wxButton* reset = FindButton(frame->Bar(140), 1067, "Reset");
        CHILD_CHECK(reset);
        Click(reset);
        if (frame->AvgCounter != 1)
            problems.Add("\"Reset\" left the averaging count at ", frame->AvgCounter);

        // "Fit" puts the graph's top just above the largest level.
        view->Model().Settings().Top = 180;
        // Taken before the click as the expected result. The check below makes sure it differs
        // from 180, since otherwise a dead button would pass.
        const float fitted = view->Model().FittedTop(false);
        CHILD_CHECK(fitted != 180);
        wxButton* fit = FindButton(frame->Bar(218), 194, "Fit");
        CHILD_CHECK(fit);
        Click(fit);
        if (view->Model().Settings().Top != fitted)
            problems.Add("\"Fit\" left the top at ", view->Model().Settings().Top, " instead of ", fitted);

        // "Set" opens the graph setup.
        bool opened = false;
        // Queued before the click, because Click blocks while the modal dialog is open. The
        // dialog's own event loop runs this call, which closes the dialog and lets Click return.
        wxTheApp->CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal() && d->GetTitle() == "Spectrum Graph Setup") {
                    opened = true;
                    // Cancel closes the setup without accepting it. EndModal is valid only for a
                    // modal dialog, hence the IsModal test above.
                    d->EndModal(wxID_CANCEL);
                }
        });
        wxButton* set = FindButton(frame->Bar(218), 32776, "Set");
        CHILD_CHECK(set);
        Click(set);
        // The flag is set only when a modal dialog with the expected title was found, so another
        // dialog or none at all counts as a failure.
        if (!opened)
            problems.Add("\"Set\" did not open the graph setup");

        // Compares the button objects themselves, so a second button with the same command would
        // be reported as not clicked.
        for (int bar : {140, 218})
            for (wxButton* button : Buttons(frame->Bar(bar)))
                if (button != reset && button != fit && button != set)
                    problems.Add("button ", BarButtonCommand(button), " of bar ", bar, " was not clicked");
        if (!messages.shown.empty())
            problems.Add("a message was shown: ", messages.shown[0]);
        return problems.Report();
    });
    EXPECT_EQ(code, 0);
}

}  // namespace

// The macro at the top sets up the application class without a main, so the test runner supplies
// this one, and wxWidgets starts only inside the child processes.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

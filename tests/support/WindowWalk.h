// tests/support/WindowWalk.h — every window a program's menus open, shown at its own size and
// at its smallest, then closed the two ways a user closes a window without its buttons: Esc and
// the close box (the window manager's close request). A window that stays open, a control given
// less than the toolkit's minimum size, one beyond its window's edge or showing its text cut (a
// table: its cells, unless it scrolls to them), a critical or warning of the toolkit, and a
// stored setting that changed are each a problem, and so is an OK button that is not its window's
// default (Enter does not press it). Modal windows are reached from a timer inside
// their own loop; the toolkit's own dialogs (files, colours, printing, message boxes) are
// cancelled before they show.
#pragma once

#include "core/SettingBinding.h"
#include "support/GtkProbe.h"
#include "support/SettingsSweep.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/vscroll.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

enum class CloseWay { Escape, CloseBox };

inline const char* CloseWayName(CloseWay way) { return way == CloseWay::Escape ? "Esc" : "its close box"; }

// Esc as the toolkit delivers it: the char hook from the focused window up to its top-level
// window, then, when nobody took it, the key itself to the focused window.
inline void PressEscape(wxTopLevelWindow* window) {
    wxWindow* target = wxWindow::FindFocus();
    if (!target || wxGetTopLevelParent(target) != window)
        target = window;
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = WXK_ESCAPE;
    hook.SetEventObject(target);
    hook.SetId(target->GetId());
    if (target->HandleWindowEvent(hook))
        return;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_ESCAPE;
    down.SetEventObject(target);
    down.SetId(target->GetId());
    target->HandleWindowEvent(down);
}

// The close box sends the window its close request, as the window manager's delete does.
inline void CloseThe(wxTopLevelWindow* window, CloseWay way) {
    if (way == CloseWay::Escape)
        PressEscape(window);
    else
        window->Close();
}

// Closed: gone, or hidden with no modal loop of its own left running.
inline bool IsClosed(wxTopLevelWindow* window) {
    if (!window)
        return true;
    auto* dialog = dynamic_cast<wxDialog*>(window);
    return !window->IsShown() && !(dialog && dialog->IsModal());
}

// A control the user reads or works, by its kind and text, for the problem texts.
inline std::string ControlName(wxWindow* control) {
    std::ostringstream name;
    name << wxString(control->GetClassInfo()->GetClassName()).utf8_string() << " \"" << control->GetLabel().utf8_string() << "\" ("
         << control->GetId() << ")";
    return name.str();
}

// Controls shown with less room than the toolkit's minimum for them: their text or parts are
// cut off, or the toolkit complains while it lays them out.
inline std::vector<std::string> SqueezedControls(wxWindow* parent) {
    std::vector<std::string> squeezed;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        const bool control = dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                             dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxToggleButton*>(child) ||
                             dynamic_cast<wxSpinCtrl*>(child) || dynamic_cast<wxSpinCtrlDouble*>(child) ||
                             dynamic_cast<wxChoice*>(child) || dynamic_cast<wxComboBox*>(child);
        if (control) {
            const ToolkitSizes sizes = MeasureInToolkit(child);
            if (sizes.allocated.x < sizes.minimum.x || sizes.allocated.y < sizes.minimum.y) {
                std::ostringstream text;
                text << ControlName(child) << " got " << sizes.allocated.x << "x" << sizes.allocated.y
                     << ", below its minimum " << sizes.minimum.x << "x" << sizes.minimum.y;
                squeezed.push_back(text.str());
            }
            continue;
        }
        const std::vector<std::string> inner = SqueezedControls(child);
        squeezed.insert(squeezed.end(), inner.begin(), inner.end());
    }
    return squeezed;
}

// Whether the children of `window` scroll inside it, so that one beyond its edge is reached by
// its scroll bars.
inline bool Scrolls(wxWindow* window) {
    return dynamic_cast<wxScrolledWindow*>(window) || dynamic_cast<wxScrolledCanvas*>(window) ||
           dynamic_cast<wxVScrolledWindow*>(window) || dynamic_cast<wxHScrolledWindow*>(window) ||
           dynamic_cast<wxHVScrolledWindow*>(window);
}

// Whether `control` shows a text of its own that it must show whole: a label (not one the
// program shortens on purpose), a button, a check box, a radio button or a radio box, a
// drop-down list (its widest item).
inline bool ShowsItsText(wxWindow* control) {
    if (auto* label = dynamic_cast<wxStaticText*>(control))
        return !label->GetLabel().empty() && !label->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
    return dynamic_cast<wxButton*>(control) || dynamic_cast<wxCheckBox*>(control) ||
           dynamic_cast<wxRadioButton*>(control) || dynamic_cast<wxToggleButton*>(control) ||
           dynamic_cast<wxRadioBox*>(control) || dynamic_cast<wxChoice*>(control);
}

// What of a table's cells lies beyond its edge with no scroll bar to reach it; empty when all
// can be seen.
inline std::string HiddenGridCells(wxGrid* grid) {
    int width = grid->GetRowLabelSize(), height = grid->GetColLabelSize();
    for (int column = 0; column < grid->GetNumberCols(); ++column)
        width += grid->GetColSize(column);
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        height += grid->GetRowSize(row);
    // What the scroll bars reach beyond the visible part.
    int unitX = 0, unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize client = grid->GetClientSize();
    const auto reach = [grid](int orientation, int visible, int unit) {
        if (!grid->IsScrollbarShown(orientation))
            return visible;
        return visible + std::max(0, grid->GetScrollRange(orientation) - grid->GetScrollThumb(orientation)) * unit;
    };
    std::ostringstream text;
    if (width > reach(wxHORIZONTAL, client.x, unitX))
        text << "shows " << client.x << " of its columns' " << width << " pixels and scrolls to no more";
    if (height > reach(wxVERTICAL, client.y, unitY))
        text << (text.tellp() > 0 ? ", and " : "") << "shows " << client.y << " of its rows' " << height
             << " pixels and scrolls to no more";
    return text.str();
}

// Controls a user cannot read whole: one that lies beyond its window's edge, wholly or in part
// (where nothing scrolls to it), and one that shows its text cut, given less width than the
// toolkit says the text needs.
inline std::vector<std::string> CutControls(wxWindow* parent) {
    std::vector<std::string> cut;
    // A frame places its tool and status bars around its client area itself.
    const bool barsAround = dynamic_cast<wxFrame*>(parent) != nullptr;
    const wxSize area = parent->GetClientSize();
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        const bool bar = barsAround && (dynamic_cast<wxToolBar*>(child) || dynamic_cast<wxStatusBar*>(child));
        const wxRect rect = child->GetRect();
        const bool beyond = rect.x < 0 || rect.y < 0 || rect.GetRight() + 1 > area.x || rect.GetBottom() + 1 > area.y;
        // A book places its pages itself (the toolkit's own positions, not the client area's).
        const bool page = dynamic_cast<wxBookCtrlBase*>(parent) != nullptr;
        if (!bar && !page && !Scrolls(parent) && beyond) {
            std::ostringstream text;
            text << ControlName(child) << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                 << " reaches beyond its window's " << area.x << "x" << area.y;
            cut.push_back(text.str());
        }
        if (auto* grid = dynamic_cast<wxGrid*>(child))
            if (const std::string hidden = HiddenGridCells(grid); !hidden.empty())
                cut.push_back(ControlName(child) + " " + hidden);
        if (ShowsItsText(child)) {
            const ToolkitSizes sizes = MeasureTextInToolkit(child, dynamic_cast<wxChoice*>(child) != nullptr);
            if (sizes.allocated.x < sizes.natural.x) {
                std::ostringstream text;
                text << ControlName(child) << " shows its text cut: " << sizes.allocated.x << " wide of the "
                     << sizes.natural.x << " it needs";
                cut.push_back(text.str());
            }
        }
        const std::vector<std::string> inner = CutControls(child);
        cut.insert(cut.end(), inner.begin(), inner.end());
    }
    return cut;
}

// A window whose OK button Enter does not press: the toolkit presses only the default button,
// and a user who types a value and presses Enter expects the window to take it. Empty when
// the window has no OK or OK is its default.
inline std::string OkNotDefault(wxTopLevelWindow* window) {
    auto* ok = dynamic_cast<wxButton*>(window->FindWindow(wxID_OK));
    if (!ok || !ok->IsShown() || window->GetDefaultItem() == ok)
        return {};
    return "its OK button is not the default one, so Enter does not press it";
}

// Cancels the toolkit's own dialogs, which are not the program's windows: a walk that opens
// a file chooser or a message box must not wait for a user.
class ToolkitDialogCanceller : public wxModalDialogHook {
public:
    ToolkitDialogCanceller() { Register(); }
    ~ToolkitDialogCanceller() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        const bool toolkits = dynamic_cast<wxFileDialogBase*>(dialog) || dynamic_cast<wxDirDialogBase*>(dialog) ||
                              dynamic_cast<wxMessageDialogBase*>(dialog) || dynamic_cast<wxColourDialog*>(dialog) ||
                              dynamic_cast<wxFontDialogBase*>(dialog) || dynamic_cast<wxPrintDialogBase*>(dialog) ||
                              dynamic_cast<wxPageSetupDialogBase*>(dialog);
        if (dynamic_cast<wxFileDialogBase*>(dialog))
            ++fileDialogs;
        return toolkits ? wxID_CANCEL : wxID_NONE;
    }
    int fileDialogs = 0;
    void Exit(wxDialog*) override {}
};

// The stored settings' values, to tell whether closing a window stored any.
class SettingsSnapshot {
public:
    explicit SettingsSnapshot(std::vector<SettingBinding> bindings) : bindings_(std::move(bindings)) { Take(); }
    void Take() { values_ = Values(); }
    // The names of the settings that changed since the last Take().
    std::vector<std::string> Changed() const {
        std::vector<std::string> changed;
        const std::vector<std::string> now = Values();
        for (size_t i = 0; i < bindings_.size(); ++i)
            if (now[i] != values_[i])
                changed.push_back(std::string(bindings_[i].section) + "/" + bindings_[i].name);
        return changed;
    }

private:
    std::vector<std::string> Values() const {
        std::vector<std::string> values;
        for (const SettingBinding& b : bindings_) {
            if (b.kind == SettingBinding::Kind::Text)
                values.push_back(*static_cast<const std::string*>(b.field));
            else {
                std::ostringstream text;
                text << SettingFieldValue(b);
                values.push_back(text.str());
            }
        }
        return values;
    }
    std::vector<SettingBinding> bindings_;
    std::vector<std::string> values_;
};

// Walks the windows that menu commands of `frame` open, closing each by one way.
class WindowWalk {
public:
    WindowWalk(wxWindow* frame, CloseWay way, SettingsSnapshot* settings = nullptr)
        : frame_(frame), way_(way), settings_(settings) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(true); });
    }

    // The enabled commands of the frame's menus (submenus included), as their update
    // handlers leave them, with their texts; `skipped` are left out.
    static std::vector<std::pair<int, std::string>> EnabledCommands(wxFrame* frame, const std::set<int>& skipped) {
        std::vector<std::pair<int, std::string>> commands;
        wxMenuBar* bar = frame->GetMenuBar();
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
            bar->GetMenu(i)->UpdateUI(frame->GetEventHandler());
            Collect(bar->GetMenu(i), frame, skipped, commands);
        }
        return commands;
    }

    // Sends `command` as its menu item does and handles every window that comes up; the
    // problems found, each naming the command by `label`. The windows it opened are in
    // Opened() afterwards.
    std::vector<std::string> Run(int command, const std::string& label) {
        problems_.clear();
        seen_.clear();
        label_ = label;
        before_.clear();
        for (wxWindow* w : wxTopLevelWindows)
            if (w->IsShown())
                before_.insert(w);
        if (settings_)
            settings_->Take();
        diagnostics_.Take();
        ToolkitDialogCanceller canceller;
        timer_.Start(10);
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
        // Windows that stay up after the command returned: they are not modal.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int quiet = 0;
        while (quiet < 10 && std::chrono::steady_clock::now() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
            quiet = Tick(false) ? 0 : quiet + 1;
        }
        timer_.Stop();
        for (Seen& s : seen_)
            if (s.stage != kDone && s.window) {
                Add("window \"", s.title, "\" was still open at the end of the walk");
                s.window->Destroy();
            }
        for (const std::string& message : diagnostics_.Take()) {
            // The toolkit's file chooser, cancelled before it was ever shown, asks its own list
            // for a selection it has not built: the walk's doing, not the program's.
            if (canceller.fileDialogs > 0 && message.find("gtk_tree_") != std::string::npos)
                continue;
            Add("the toolkit said: ", message);
        }
        if (settings_ && !seen_.empty() && !passFirst_)
            for (const std::string& name : settings_->Changed())
                Add("closing by ", CloseWayName(way_), " stored ", name);
        return problems_;
    }

    std::vector<std::string> Opened() const {
        std::vector<std::string> titles;
        for (const Seen& s : seen_)
            titles.push_back(s.title);
        return titles;
    }
    bool DiagnosticsInstalled() const { return diagnostics_.Installed(); }
    // Whether the first window of each command is passed by its OK button instead of closed,
    // to reach the window behind a setup dialog (and the settings check is left out: OK stores).
    void PassFirstWindowByOk(bool pass) { passFirst_ = pass; }

private:
    enum Stage { kShown, kAtMinimum, kRestored, kPassing, kClosing, kDone };
    struct Seen {
        wxWeakRef<wxTopLevelWindow> window;
        std::string title;
        Stage stage = kShown;
        int ticks = 0;
        wxSize size;
        bool passed = false;
    };
    static constexpr int kSettleTicks = 5;  // ten-millisecond ticks for the toolkit to lay out

    static void Collect(wxMenu* menu, wxFrame* frame, const std::set<int>& skipped,
                        std::vector<std::pair<int, std::string>>& commands) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            if (wxMenu* sub = item->GetSubMenu()) {
                sub->UpdateUI(frame->GetEventHandler());
                Collect(sub, frame, skipped, commands);
            } else if (item->IsEnabled() && !skipped.count(item->GetId())) {
                commands.emplace_back(item->GetId(), item->GetItemLabelText().utf8_string());
            }
        }
    }

    template <typename... Parts>
    void Add(const Parts&... parts) {
        std::ostringstream text;
        text << label_ << ": ";
        (text << ... << parts);
        problems_.push_back(text.str());
    }

    // One step of the walk; true while a window is being handled. From the timer it acts only
    // inside a running loop that is not yielding, so a modal dialog's own loop has started.
    bool Tick(bool fromTimer) {
        if (fromTimer) {
            const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (!loop || loop->IsYielding())
                return true;
        }
        for (wxWindow* w : wxTopLevelWindows) {
            auto* top = dynamic_cast<wxTopLevelWindow*>(w);
            if (!top || !top->IsShown() || before_.count(top) || top == frame_)
                continue;
            bool known = false;
            for (const Seen& s : seen_)
                known = known || s.window.get() == top;
            if (!known) {
                Seen s;
                s.window = top;
                s.title = top->GetTitle().utf8_string();
                seen_.push_back(s);
            }
        }
        // The newest window still in hand is the one on top: a message over a window is
        // handled before the window under it.
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
            if (it->stage == kDone)
                continue;
            if (!it->window) {
                it->stage = kDone;
                continue;
            }
            Step(*it);
            return true;
        }
        return false;
    }

    void Step(Seen& s) {
        wxTopLevelWindow* window = s.window.get();
        if (++s.ticks < kSettleTicks)
            return;
        s.ticks = 0;
        switch (s.stage) {
        case kShown:
            if (const std::string fault = OkNotDefault(window); !fault.empty())
                Add("window \"", s.title, "\": ", fault);
            for (const std::string& control : SqueezedControls(window))
                Add("window \"", s.title, "\" at its size: ", control);
            for (const std::string& control : CutControls(window))
                Add("window \"", s.title, "\" at its size: ", control);
            s.size = window->GetSize();
            if (window->HasFlag(wxRESIZE_BORDER))
                window->SetSize(1, 1);  // the toolkit keeps it at its minimum size
            s.stage = kAtMinimum;
            break;
        case kAtMinimum:
            for (const std::string& control : SqueezedControls(window))
                Add("window \"", s.title, "\" at its smallest: ", control);
            for (const std::string& control : CutControls(window))
                Add("window \"", s.title, "\" at its smallest: ", control);
            window->SetSize(s.size);
            s.stage = kRestored;
            break;
        case kRestored:
            if (passFirst_ && &s == &seen_.front() && !s.passed) {
                s.passed = true;
                auto* ok = dynamic_cast<wxButton*>(window->FindWindow(wxID_OK));
                if (ok && ok->IsEnabled()) {
                    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                    click.SetEventObject(ok);
                    ok->GetEventHandler()->ProcessEvent(click);
                    s.stage = kPassing;
                    break;
                }
            }
            CloseThe(window, way_);
            s.stage = kClosing;
            break;
        case kPassing:  // OK refused: the window is still up, and is closed as any other
            s.stage = IsClosed(window) ? kDone : kRestored;
            break;
        case kClosing:
            if (!IsClosed(window)) {
                Add("window \"", s.title, "\" does not close by ", CloseWayName(way_));
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
                else
                    window->Hide();
            }
            s.stage = kDone;
            break;
        case kDone:
            break;
        }
    }

    wxWindow* frame_;
    CloseWay way_;
    SettingsSnapshot* settings_;
    bool passFirst_ = false;
    GtkDiagnostics diagnostics_;
    wxTimer timer_;
    std::set<wxWindow*> before_;
    std::vector<Seen> seen_;
    std::vector<std::string> problems_;
    std::string label_;
};

// The toolkit's complaint about a control laid out below its minimum size.
inline bool IsSizeComplaint(const std::string& problem) {
    return problem.find("the toolkit said") != std::string::npos &&
           (problem.find("gtk_box_gadget_distribute") != std::string::npos ||
            problem.find("smaller than min-size") != std::string::npos);
}

// What a walk over all of a frame's menus found.
struct WalkSummary {
    int windows = 0;
    std::vector<std::string> problems;        // everything but squeezed controls
    std::vector<std::string> squeezes;        // the squeezed controls themselves
};

// Every enabled command of `frame`'s menus but `skipped`, each window closed by Esc, then by its
// close box, then once more with the first window passed by OK (the window behind a setup).
inline WalkSummary WalkMenus(wxFrame* frame, const std::set<int>& skipped, SettingsSnapshot* settings) {
    WalkSummary summary;
    struct Pass {
        CloseWay way;
        bool throughOk;
    };
    for (const Pass pass : {Pass{CloseWay::Escape, false}, Pass{CloseWay::CloseBox, false}, Pass{CloseWay::Escape, true}})
        for (const auto& [id, label] : WindowWalk::EnabledCommands(frame, skipped)) {
            WindowWalk walk(frame, pass.way, settings);
            if (!walk.DiagnosticsInstalled())
                summary.problems.push_back("the toolkit's complaints cannot be caught");
            walk.PassFirstWindowByOk(pass.throughOk);
            const std::string name = std::to_string(id) + " \"" + label + "\"";
            for (const std::string& problem : walk.Run(id, name)) {
                const size_t at = problem.find(": window \"");
                const size_t squeeze = problem.find("\" at its ");
                if (at != std::string::npos && squeeze != std::string::npos) {
                    summary.squeezes.push_back(problem);
                } else if (IsSizeComplaint(problem) && !walk.Opened().empty()) {
                    // The toolkit names no window: the command's windows share the complaint.
                    for (const std::string& title : walk.Opened())
                        summary.squeezes.push_back(name + ": window \"" + title + "\" at its size or smallest: " +
                                                   problem.substr(name.size() + 2));
                } else {
                    summary.problems.push_back(problem);
                }
            }
            summary.windows += int(walk.Opened().size());
        }
    return summary;
}

// Writes the walk's findings to standard error and returns how many fail it: every problem
// and every squeezed control.
inline int ReportWalk(const WalkSummary& summary, const std::string& prefix) {
    int failures = 0;
    for (const std::string& problem : summary.problems) {
        std::fprintf(stderr, "%s%s\n", prefix.c_str(), problem.c_str());
        ++failures;
    }
    for (const std::string& squeeze : summary.squeezes) {
        std::fprintf(stderr, "%s%s\n", prefix.c_str(), squeeze.c_str());
        ++failures;
    }
    std::fprintf(stderr, "%s%d windows opened, %d failures\n", prefix.c_str(), summary.windows, failures);
    return failures;
}

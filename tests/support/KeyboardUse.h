// tests/support/KeyboardUse.h — a window worked from the keyboard as a user works it: real key
// presses through the X server's test extension, which the toolkit cannot tell from a
// keyboard's, so that a key some window takes before the one meant shows as it does to a user.
// Each top-level menu of a frame opens by Alt and its mnemonic, and the menu beside it, reached
// by the arrow key, opens with an item highlighted; every item has a mnemonic no other item of
// its menu shares; a dialog closes by the Esc key.
#pragma once

#include "support/GtkProbe.h"
#include "support/GuiWait.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Gives `window` the keyboard: shown, raised, the pointer over it (with no window manager the
// keys go to the window under the pointer) and the input focus. False when it did not get it.
inline bool TakeKeyboard(wxTopLevelWindow* window) {
    window->Show();
    window->Raise();
    WaitUntilIdle();
    wxUIActionSimulator keys;
    const wxRect area = window->GetScreenRect();
    keys.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
    if (WaitUntil([window] { return window->IsActive(); }, 1000))
        return true;
    window->SetFocus();
    return WaitUntil([window] { return window->IsActive(); }, 3000);
}

// The mnemonic of a menu's label ("&File": 'f'), 0 when it has none.
inline int MenuMnemonic(const wxString& label) {
    const std::string text = label.utf8_string();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

// What keeps the items of `menu` and of its submenus from their own keys: an item with no
// mnemonic, and a mnemonic two items of one menu share (the toolkit then moves between them
// and opens neither, or the wrong one). `path` names the menu in each text.
inline void CollectMnemonicProblems(wxMenu* menu, const std::string& path, std::vector<std::string>& problems) {
    std::map<int, std::string> taken;  // mnemonic: the first item that has it
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const wxString label = item->GetItemLabel().BeforeFirst('\t');
        const std::string text = wxStripMenuCodes(label).utf8_string();
        const int key = MenuMnemonic(label);
        if (key == 0)
            problems.push_back(path + " > \"" + text + "\" has no mnemonic");
        else if (const auto [first, fresh] = taken.emplace(key, text); !fresh)
            problems.push_back(path + ": \"" + first->second + "\" and \"" + text + "\" share the mnemonic " +
                               std::string(1, char(std::toupper(key))));
        if (wxMenu* sub = item->GetSubMenu())
            CollectMnemonicProblems(sub, path + " > " + text, problems);
    }
}

// The same over a whole menu bar: its menus' own labels, then every menu; `name` leads each text.
inline std::vector<std::string> MnemonicProblems(wxMenuBar* bar, const std::string& name) {
    std::vector<std::string> problems;
    if (!bar)
        return {name + ": no menus"};
    std::map<int, std::string> taken;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::string text = bar->GetMenuLabelText(i).utf8_string();
        const int key = MenuMnemonic(bar->GetMenuLabel(i));
        if (key == 0)
            problems.push_back(name + ": menu \"" + text + "\" has no mnemonic");
        else if (const auto [first, fresh] = taken.emplace(key, text); !fresh)
            problems.push_back(name + ": menus \"" + first->second + "\" and \"" + text + "\" share the mnemonic " +
                               std::string(1, char(std::toupper(key))));
    }
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectMnemonicProblems(bar->GetMenu(i), name + ": " + bar->GetMenuLabelText(i).utf8_string(), problems);
    return problems;
}

// The windows inside `window` that take the keyboard focus, shown ones only.
inline void CollectFocusable(wxWindow* window, std::vector<wxWindow*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (child->IsEnabled() && child->AcceptsFocus())
            found.push_back(child);
        CollectFocusable(child, found);
    }
}

// What keeps the menus of `frame` from the keyboard, one text a fault: a menu with no
// mnemonic, Alt and a mnemonic that do not open their menu, from the window's own focus or
// from any control of it that holds the focus, and an arrow key that opens the next menu with
// nothing highlighted in it. Menus that share a mnemonic open in turn, as the toolkit cycles
// through them. `name` leads each text.
inline std::vector<std::string> MenuKeyProblems(wxFrame* frame, const std::string& name) {
    std::vector<std::string> problems;
    wxMenuBar* bar = frame->GetMenuBar();
    if (!bar || bar->GetMenuCount() == 0)
        return {name + ": no menus"};
    if (!TakeKeyboard(frame))
        problems.push_back(name + ": the window did not get the keyboard");

    wxMenu* opened = nullptr;  // the last top-level menu that opened
    int open = 0;              // top-level menus open now
    wxMenu* highlightedIn = nullptr;
    const auto topLevel = [bar](wxMenu* menu) {
        for (size_t i = 0; menu && i < bar->GetMenuCount(); ++i)
            if (bar->GetMenu(i) == menu)
                return true;
        return false;
    };
    const auto onOpen = [&](wxMenuEvent& event) {
        if (topLevel(event.GetMenu())) {
            opened = event.GetMenu();
            ++open;
        }
        event.Skip();
    };
    const auto onClose = [&](wxMenuEvent& event) {
        if (topLevel(event.GetMenu()) && open > 0)
            --open;
        event.Skip();
    };
    const auto onHighlight = [&](wxMenuEvent& event) {
        wxMenu* holder = nullptr;
        if (event.GetMenuId() != wxID_NONE && bar->FindItem(event.GetMenuId(), &holder))
            highlightedIn = holder;
        event.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    frame->Bind(wxEVT_MENU_CLOSE, onClose);
    frame->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);

    wxUIActionSimulator keys;
    const auto closeMenus = [&] {
        for (int presses = 0; open > 0 && presses < 4; ++presses) {
            keys.Char(WXK_ESCAPE);
            WaitUntil([&] { return open == 0; }, 1000);
        }
        WaitUntilIdle();
    };
    std::vector<int> mnemonics;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        mnemonics.push_back(MenuMnemonic(bar->GetMenuLabel(i)));
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::string label = bar->GetMenuLabelText(i).utf8_string();
        const int key = mnemonics[i];
        if (key == 0) {
            problems.push_back(name + ": menu \"" + label + "\" has no mnemonic");
            continue;
        }

        opened = nullptr;
        keys.Char(key, wxMOD_ALT);
        wxMenu* const menu = bar->GetMenu(i);
        if (!WaitUntil([&] { return opened == menu; }, 3000)) {
            problems.push_back(name + ": Alt+" + std::string(1, char(std::toupper(key))) + " does not open menu \"" + label + "\"");
            closeMenus();
            continue;
        }
        // The arrow key goes on to the next menu, which shows where the keyboard is in it.
        const size_t next = (i + 1) % bar->GetMenuCount();
        highlightedIn = nullptr;
        keys.Char(WXK_RIGHT);
        if (!WaitUntil([&] { return opened == bar->GetMenu(next) && highlightedIn == bar->GetMenu(next); }, 3000))
            problems.push_back(name + ": menu \"" + bar->GetMenuLabelText(next).utf8_string() + "\", reached by the arrow key from \"" +
                               label + "\", " + (opened == bar->GetMenu(next) ? "shows no highlighted item" : "does not open"));
        closeMenus();
    }
    // The first menu from wherever the user left the focus: a control that takes Alt and the
    // key for itself keeps the menus from the keyboard.
    std::vector<wxWindow*> focusable;
    CollectFocusable(frame, focusable);
    const int firstKey = mnemonics[0];
    for (wxWindow* control : focusable) {
        if (firstKey == 0)
            break;
        control->SetFocus();
        WaitUntilIdle();
        if (wxWindow::FindFocus() != control)
            continue;
        opened = nullptr;
        keys.Char(firstKey, wxMOD_ALT);
        if (!WaitUntil([&] { return opened == bar->GetMenu(0); }, 3000))
            problems.push_back(name + ": with the focus in " + wxString(control->GetClassInfo()->GetClassName()).utf8_string() +
                               " \"" + control->GetLabel().utf8_string() + "\" (" + std::to_string(control->GetId()) +
                               "), Alt+" + std::string(1, char(std::toupper(firstKey))) + " does not open menu \"" +
                               bar->GetMenuLabelText(0).utf8_string() + "\"");
        closeMenus();
    }
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    frame->Unbind(wxEVT_MENU_CLOSE, onClose);
    frame->Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    return problems;
}

// Chooses the command `id` of `frame`'s menus by keys, as a user does who opens its menu by Alt
// and its mnemonic (again while another menu of that mnemonic opens: the toolkit takes them in
// turn) and then types the item's mnemonic; false when the item has no mnemonic of its own in a
// top-level menu, or its menu did not open. The command runs once the toolkit delivers the keys.
inline bool ChooseByKeys(wxFrame* frame, int id) {
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* holder = nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id, &holder) : nullptr;
    if (!item)
        return false;
    int menuKey = 0;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == holder)
            menuKey = MenuMnemonic(bar->GetMenuLabel(i));
    int menusOfKey = 0;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        menusOfKey += MenuMnemonic(bar->GetMenuLabel(i)) == menuKey;
    const int itemKey = MenuMnemonic(item->GetItemLabel().BeforeFirst('\t'));
    int sharing = 0;
    for (wxMenuItem* other : holder->GetMenuItems())
        sharing += !other->IsSeparator() && MenuMnemonic(other->GetItemLabel().BeforeFirst('\t')) == itemKey;
    if (menuKey == 0 || itemKey == 0 || sharing != 1)
        return false;
    wxMenu* opened = nullptr;
    const auto onOpen = [&](wxMenuEvent& event) {
        if (!opened)
            opened = event.GetMenu();
        event.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    wxUIActionSimulator keys;
    for (int press = 0; press < menusOfKey && opened != holder; ++press) {
        if (opened) {  // another menu of the key: closed, and the key pressed again
            keys.Char(WXK_ESCAPE);
            WaitUntilIdle();
        }
        opened = nullptr;
        keys.Char(menuKey, wxMOD_ALT);
        WaitUntil([&] { return opened != nullptr; }, 3000);
    }
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    if (opened == holder)
        keys.Char(itemKey);
    return opened == holder;
}

// Presses the tool `id` of `bar` with the mouse, as a user does; false when the toolkit does
// not tell where the tool is.
inline bool ClickTool(wxToolBar* bar, int id) {
    using Widget = void* (*)(void*);
    using Item = void* (*)(void*, int);
    using Translate = int (*)(void*, void*, int, int, int*, int*);
    static const auto child = gtkprobe::Lookup<Widget>("gtk_bin_get_child");
    static const auto nthItem = gtkprobe::Lookup<Item>("gtk_toolbar_get_nth_item");
    static const auto translate = gtkprobe::Lookup<Translate>("gtk_widget_translate_coordinates");
    static const auto width = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_width");
    static const auto height = gtkprobe::Lookup<gtkprobe::AllocatedSize>("gtk_widget_get_allocated_height");
    void* box = bar->GetHandle();
    const int position = bar->GetToolPos(id);
    if (!box || position < 0 || !child || !nthItem || !translate || !width || !height)
        return false;
    void* toolbar = child(box);
    void* item = toolbar ? nthItem(toolbar, position) : nullptr;
    int x = 0, y = 0;
    if (!item || !translate(item, box, 0, 0, &x, &y))
        return false;
    const wxPoint at = bar->GetScreenPosition() + wxPoint(x + width(item) / 2, y + height(item) / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    WaitUntilIdle();
    mouse.MouseClick();
    return true;
}

// Whether the modal dialog that `open` brings up (at once or once its keys arrive) closes by
// the Esc key, pressed once it has the keyboard; one that stays is ended and counts as not
// closed. False also when none came up within ten seconds. The dialog's title goes to `title`.
inline bool ClosesByEscapeKey(const std::function<void()>& open, wxString* title = nullptr) {
    bool shown = false, closed = false, done = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (shown || !loop || loop->IsYielding())
            return;
        wxDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                dialog = d;
        if (!dialog)
            return;
        shown = true;
        poll.Stop();
        if (title)
            *title = dialog->GetTitle();
        TakeKeyboard(dialog);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        closed = WaitUntil([dialog] { return !dialog->IsModal(); }, 3000);
        if (!closed)
            dialog->EndModal(wxID_CANCEL);
        done = true;
    });
    poll.Start(20);
    open();
    WaitUntil([&] { return done; }, 10000);
    poll.Stop();
    return shown && closed;
}

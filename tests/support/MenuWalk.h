// tests/support/MenuWalk.h — walking real menus against a table of commands: each command's
// number, its text with the accelerator after a tab (which the toolkit must recognise, not
// only show), and the menu that holds it where that is fixed; a number held twice is a fault.
// Also the command a key of a window's accelerator table sends.
#pragma once

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A menu command: its number, its text with the accelerator after a tab, and the menu that
// holds it (without mnemonics) where that is fixed.
struct MenuCommand {
    int Id;
    const char* Text;
    const char* Popup = nullptr;
};

struct FoundItem {
    wxMenuItem* Item;
    std::string Popup;  // the holding menu's text without mnemonics
};

inline void CollectItems(wxMenu* menu, const std::string& popup, std::multimap<int, FoundItem>& found) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (wxMenu* sub = item->GetSubMenu()) {
            CollectItems(sub, item->GetItemLabelText().utf8_string(), found);
            continue;
        }
        found.insert({item->GetId(), {item, popup}});
    }
}

// Every command item of the bar by its id, submenus included.
inline std::multimap<int, FoundItem> MenuItems(wxMenuBar* bar) {
    std::multimap<int, FoundItem> found;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectItems(bar->GetMenu(i), bar->GetMenuLabelText(i).utf8_string(), found);
    return found;
}

// Menus shown from buttons: each with its button's label (mnemonics are dropped here).
inline std::multimap<int, FoundItem> MenuItems(const std::vector<std::pair<wxString, wxMenu*>>& menus) {
    std::multimap<int, FoundItem> found;
    for (const auto& [label, menu] : menus)
        CollectItems(menu, wxStripMenuCodes(label).utf8_string(), found);
    return found;
}

// What differs between the items and the table, one text a fault; `wxId` maps a command
// number to the toolkit's id where the two differ.
inline std::vector<std::string> MenuTableProblems(const std::multimap<int, FoundItem>& items,
                                                  const std::vector<MenuCommand>& table,
                                                  const std::function<int(int)>& wxId = [](int id) { return id; }) {
    std::vector<std::string> problems;
    const auto add = [&](const auto&... parts) {
        std::ostringstream text;
        (text << ... << parts);
        problems.push_back(text.str());
    };
    for (auto it = items.begin(); it != items.end(); it = items.upper_bound(it->first))
        if (it->first >= 0 && items.count(it->first) > 1)
            add(it->first, " is in the menus more than once");
    for (const MenuCommand& c : table) {
        const auto at = items.find(wxId(c.Id));
        if (at == items.end()) {
            add(c.Id, " \"", c.Text, "\" is not in the menus");
            continue;
        }
        wxMenuItem* item = at->second.Item;
        const std::string label = item->GetItemLabel().utf8_string();
        if (label != c.Text)
            add(c.Id, " reads \"", label, "\", not \"", c.Text, "\"");
        const std::string text = c.Text;
        const size_t tab = text.find('\t');
        wxAcceleratorEntry* accel = item->GetAccel();
        if (tab == std::string::npos) {
            if (accel)
                add(c.Id, " has an accelerator: ", accel->ToString().utf8_string());
        } else {
            wxAcceleratorEntry expected;
            if (!expected.FromString(text.substr(tab + 1)))
                add("the table's accelerator of ", c.Id, " does not parse");
            else if (!accel || accel->GetFlags() != expected.GetFlags() || accel->GetKeyCode() != expected.GetKeyCode())
                add(c.Id, " lacks its accelerator ", text.substr(tab + 1));
        }
        delete accel;
        if (c.Popup && at->second.Popup != c.Popup)
            add(c.Id, " is in \"", at->second.Popup, "\", not in \"", c.Popup, "\"");
    }
    return problems;
}

// The same for a menu bar.
inline std::vector<std::string> MenuTableProblems(wxMenuBar* bar, const std::vector<MenuCommand>& table) {
    return MenuTableProblems(MenuItems(bar), table);
}

// Commands in the menus that the table does not list: a command that should not be there,
// or a row the table lacks.
inline std::vector<int> UnlistedCommands(const std::multimap<int, FoundItem>& items, const std::vector<MenuCommand>& table,
                                         const std::function<int(int)>& wxId = [](int id) { return id; }) {
    std::vector<int> unlisted;
    for (const auto& [id, found] : items) {
        bool listed = false;
        for (const MenuCommand& c : table)
            listed = listed || wxId(c.Id) == id;
        if (!listed)
            unlisted.push_back(id);
    }
    return unlisted;
}

// The command the window's own accelerator table sends for `key` with `flags` (wxACCEL_CTRL,
// wxACCEL_ALT, ...), or -1 when it has none for that key.
inline int AcceleratorCommand(wxWindow* window, int flags, int key) {
    wxAcceleratorTable* table = window->GetAcceleratorTable();
    if (!table || !table->IsOk())
        return -1;
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.m_controlDown = (flags & wxACCEL_CTRL) != 0;
    event.m_altDown = (flags & wxACCEL_ALT) != 0;
    event.m_shiftDown = (flags & wxACCEL_SHIFT) != 0;
    return table->GetCommand(event);
}

// tests/fr/WindowMenuWalk.h — a frequency-response window's menus, as its menu buttons show
// them, walked against the window's table of commands.
#pragma once

#include "fr/GatedFrDlg.h"
#include "support/MenuWalk.h"

#include <string>
#include <vector>

// Every difference between the window's menus and `table`, a command the table does not list
// included; empty when they agree.
inline std::vector<std::string> WindowMenuProblems(CGatedFrDlg& dialog, const std::vector<MenuCommand>& table) {
    const auto menus = dialog.MakeMenus();
    std::vector<std::pair<wxString, wxMenu*>> shown;
    for (const auto& [label, menu] : menus)
        shown.emplace_back(label, menu.get());
    const std::multimap<int, FoundItem> items = MenuItems(shown);
    std::vector<std::string> problems = MenuTableProblems(items, table);
    for (int id : UnlistedCommands(items, table))
        problems.push_back(std::to_string(id) + " is in the menus but not in the table");
    return problems;
}

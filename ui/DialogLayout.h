// ui/DialogLayout.h — the arithmetic of a dialog whose controls follow its size, and the
// profile section where a dialog keeps its size.
#pragma once

#include "ui/PlotMapping.h"

#include <cstdint>
#include <string>
#include <vector>

class SettingsStore;

// The settings store that dialogs and windows keep their state in. The application sets it
// at start-up; tests point it at a store of their own. Null until set.
SettingsStore* GetProfileStore();
SettingsStore* SetProfileStore(SettingsStore* store); // returns the previous one

// Anchor flags of a control.
enum AnchorFlags {
    kAnchorMoveRight = 1,  // moves right by the width change
    kAnchorMoveDown = 2,   // moves down by the height change
    kAnchorStretchX = 4,   // its right edge follows the width change (wins over 1)
    kAnchorStretchY = 8,   // its bottom edge follows the height change (wins over 2)
};

IntRect ApplyAnchor(const IntRect& control, int flags, int dx, int dy);

// `window` made no larger than `area` and moved, as little as it takes, to lie within it.
IntRect FitWithin(const IntRect& window, const IntRect& area);

// Controls registered with their anchors, moved as the client area changes size. The
// first size only records it; controls move from the second on. A minimised window moves
// nothing and keeps the last size.
class AnchorLayout {
public:
    void AddControl(int id, int flags); // flags 0 registers nothing
    struct Move {
        int id;
        int dx;
        int dy;
    };
    // The width and height change to apply, or false when nothing is to move.
    bool OnSize(int clientWidth, int clientHeight, bool minimised, int* dx, int* dy);
    int FlagsOf(int id) const;
    const std::vector<std::pair<int, int>>& Anchors() const { return anchors_; }
    bool Resized() const { return resized_; }
    void Reset() {
        lastWidth_ = lastHeight_ = 0;
        resized_ = false;
    }

private:
    std::vector<std::pair<int, int>> anchors_; // id, flags
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    bool resized_ = false;
};

// The largest window size and position a stored placement may give: the window
// system's 16-bit coordinates.
inline constexpr int kMaxWindowExtent = 32767;

// The main frame's stored rectangle: left, top, right and bottom as four little-endian
// int32. False (outputs untouched) unless it is 16 bytes and gives a size and position
// within kMaxWindowExtent.
bool DecodeStoredWindowRect(const std::vector<std::uint8_t>& bytes, int* x, int* y, int* width, int* height);

// "%x" of the dialog id: the profile section of a resizable dialog.
std::string DialogProfileSection(int dialogId);

// What a resizable dialog keeps: outer size ("CX", "CY"), maximised state ("Maximized")
// and the position ("X", "Y") for window systems that let a program place its windows.
struct DialogPlacement {
    int cx = 0;
    int cy = 0;
    bool maximised = false;
    bool hasPosition = false;
    int x = 0;
    int y = 0;
};
// A size outside 1 .. kMaxWindowExtent, or a position beyond +-kMaxWindowExtent, is
// not restored: it comes from a damaged file, and a window that large would not even
// get its paint buffer.
DialogPlacement LoadDialogPlacement(const SettingsStore& store, const std::string& section);
void SaveDialogPlacement(SettingsStore& store, const std::string& section, const DialogPlacement& placement);

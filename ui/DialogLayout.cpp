// ui/DialogLayout.cpp — anchors and the stored placement of resizable dialogs.
#include "ui/DialogLayout.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
// Works out how a dialog's controls follow its size, and reads and writes the placement it keeps
// in a settings store. AnchorLayout remembers the last client size and turns a new one into a
// width and height change, which ApplyAnchor then applies to one control's rectangle. Stored sizes
// and positions are checked against kMaxWindowExtent before they are handed out. The store pointer
// here is shared by the process and not owned, so a store must outlive its use.
SettingsStore* profileStore = nullptr;
}

SettingsStore* GetProfileStore() { return profileStore; }

// The previous store is returned so that a caller can put it back; neither store is deleted.
SettingsStore* SetProfileStore(SettingsStore* store) {
    SettingsStore* previous = profileStore;
    profileStore = store;
    return previous;
}

IntRect FitWithin(const IntRect& window, const IntRect& area) {
    const int width = std::min(window.Width(), area.Width());
    const int height = std::min(window.Height(), area.Height());
    // Its far edges are brought in first, then its near ones, which win on a smaller area.
    const int left = std::max(area.left, std::min(window.left, area.right - width));
    const int top = std::max(area.top, std::min(window.top, area.bottom - height));
    return {left, top, left + width, top + height};
}

// The two axes are independent. With dx 20, a control from 10 to 110 becomes 10 to 130 when
// stretched and 30 to 130 when moved.
IntRect ApplyAnchor(const IntRect& c, int flags, int dx, int dy) {
    IntRect r = c;
    if (flags & kAnchorStretchX)
        r.right += dx;
    else if (flags & kAnchorMoveRight) {
        r.left += dx;
        r.right += dx;
    }
    if (flags & kAnchorStretchY)
        r.bottom += dy;
    else if (flags & kAnchorMoveDown) {
        r.top += dy;
        r.bottom += dy;
    }
    return r;
}

void AnchorLayout::AddControl(int id, int flags) {
    if (flags != 0)
        anchors_.emplace_back(id, flags);
}

// The first entry wins if an id was added twice, and 0 means that the id is not registered.
int AnchorLayout::FlagsOf(int id) const {
    for (const auto& [controlId, flags] : anchors_)
        if (controlId == id)
            return flags;
    return 0;
}

bool AnchorLayout::OnSize(int width, int height, bool minimised, int* dx, int* dy) {
    if (minimised)
        return false;
    // A last size of 0 x 0 stands for no size yet, which is how Reset makes the next call a first
    // one. After 400 x 300, which returns false, 450 x 300 gives dx 50 and dy 0 and returns true.
    const bool known = lastWidth_ != 0 || lastHeight_ != 0;
    *dx = width - lastWidth_;
    *dy = height - lastHeight_;
    lastWidth_ = width;
    lastHeight_ = height;
    if (!known)
        return false;
    resized_ = true;
    return *dx != 0 || *dy != 0;
}

std::string DialogProfileSection(int dialogId) {
    char text[16];
    // Id 228 gives "e4". The cast makes a negative id print as its unsigned bits, at most eight
    // digits for a 32-bit int.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(dialogId));
    return text;
}

namespace {
bool UsableExtent(long long extent) { return extent >= 1 && extent <= kMaxWindowExtent; }
bool UsablePosition(long long position) { return position >= -kMaxWindowExtent && position <= kMaxWindowExtent; }
}  // namespace

bool DecodeStoredWindowRect(const std::vector<std::uint8_t>& bytes, int* x, int* y, int* width, int* height) {
    if (bytes.size() != 16)
        return false;
    // The cast through int32 restores the sign before widening: four bytes of FF give -1, not
    // 4294967295.
    long long v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[4 * i]) |
                                         static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                                         static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                                         static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    // In 64 bits: the difference of two stored int32 may not fit an int.
    const long long w = v[2] - v[0], h = v[3] - v[1];
    if (!UsableExtent(w) || !UsableExtent(h) || !UsablePosition(v[0]) || !UsablePosition(v[1]))
        return false;
    *x = static_cast<int>(v[0]);
    *y = static_cast<int>(v[1]);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

DialogPlacement LoadDialogPlacement(const SettingsStore& store, const std::string& section) {
    DialogPlacement p;
    p.cx = store.GetProfileInt(section, "CX", 0);
    p.cy = store.GetProfileInt(section, "CY", 0);
    // One bad extent discards both, so a width of 800 with a height of 0 is treated as no stored
    // size.
    if (!UsableExtent(p.cx) || !UsableExtent(p.cy))
        p.cx = p.cy = 0;
    p.maximised = store.GetProfileInt(section, "Maximized", 0) != 0;
    // Presence is tested separately because 0, the default below, is also a valid coordinate.
    p.hasPosition = store.Contains(section, "X") && store.Contains(section, "Y");
    p.x = store.GetProfileInt(section, "X", 0);
    p.y = store.GetProfileInt(section, "Y", 0);
    if (!UsablePosition(p.x) || !UsablePosition(p.y)) {
        p.hasPosition = false;
        p.x = p.y = 0;
    }
    return p;
}

void SaveDialogPlacement(SettingsStore& store, const std::string& section, const DialogPlacement& p) {
    store.WriteProfileInt(section, "CX", p.cx);
    store.WriteProfileInt(section, "CY", p.cy);
    store.WriteProfileInt(section, "Maximized", p.maximised ? 1 : 0);
    // Without a position the keys are left alone, so an earlier stored position survives.
    if (p.hasPosition) {
        store.WriteProfileInt(section, "X", p.x);
        store.WriteProfileInt(section, "Y", p.y);
    }
}

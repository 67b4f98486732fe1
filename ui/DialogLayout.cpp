// ui/DialogLayout.cpp — anchors and the stored placement of resizable dialogs.
#include "ui/DialogLayout.h"

#include "platform/SettingsStore.h"

#include <cstdio>

namespace {
SettingsStore* profileStore = nullptr;
}

SettingsStore* GetProfileStore() { return profileStore; }

SettingsStore* SetProfileStore(SettingsStore* store) {
    SettingsStore* previous = profileStore;
    profileStore = store;
    return previous;
}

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

int AnchorLayout::FlagsOf(int id) const {
    for (const auto& [controlId, flags] : anchors_)
        if (controlId == id)
            return flags;
    return 0;
}

bool AnchorLayout::OnSize(int width, int height, bool minimised, int* dx, int* dy) {
    if (minimised)
        return false;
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
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(dialogId));
    return text;
}

DialogPlacement LoadDialogPlacement(const SettingsStore& store, const std::string& section) {
    DialogPlacement p;
    p.cx = store.GetProfileInt(section, "CX", 0);
    p.cy = store.GetProfileInt(section, "CY", 0);
    p.maximised = store.GetProfileInt(section, "Maximized", 0) != 0;
    p.hasPosition = store.Contains(section, "X") && store.Contains(section, "Y");
    p.x = store.GetProfileInt(section, "X", 0);
    p.y = store.GetProfileInt(section, "Y", 0);
    return p;
}

void SaveDialogPlacement(SettingsStore& store, const std::string& section, const DialogPlacement& p) {
    store.WriteProfileInt(section, "CX", p.cx);
    store.WriteProfileInt(section, "CY", p.cy);
    store.WriteProfileInt(section, "Maximized", p.maximised ? 1 : 0);
    if (p.hasPosition) {
        store.WriteProfileInt(section, "X", p.x);
        store.WriteProfileInt(section, "Y", p.y);
    }
}

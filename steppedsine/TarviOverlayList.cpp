// steppedsine/TarviOverlayList.cpp — the overlay manager's view of the document.
#include "steppedsine/TarviOverlayList.h"

// Presents the document's overlays to the overlay manager as numbered rows, and supplies the
// refusal texts and colours that go with them. The adapter keeps no copy: it works on m_overlays
// through a reference, so the document must outlive it. Row numbers go unchecked, so callers pass
// 0 up to Count() - 1. The setters do not redraw; Repaint runs the callback given here.
TarviOverlayListAdapter::TarviOverlayListAdapter(TarviDocData& document, std::function<void()> repaint)
    : document_(document), repaint_(std::move(repaint)) {}

int TarviOverlayListAdapter::Count() const { return static_cast<int>(document_.m_overlays.size()); }
std::string TarviOverlayListAdapter::Name(int i) const { return document_.m_overlays[i].name; }
void TarviOverlayListAdapter::SetName(int i, const std::string& name) { document_.m_overlays[i].name = name; }
bool TarviOverlayListAdapter::Visible(int i) const { return document_.m_overlays[i].visible != 0; }
void TarviOverlayListAdapter::SetVisible(int i, bool visible) { document_.m_overlays[i].visible = visible ? 1 : 0; }
int TarviOverlayListAdapter::ColorSlot(int i) const { return document_.m_overlays[i].colorIndex; }
void TarviOverlayListAdapter::SetColorSlot(int i, int slot) { document_.m_overlays[i].colorIndex = slot; }

// Later overlays move down one row, so several rows have to be deleted from the highest down: once
// row 1 is gone, the former row 3 is row 2.
void TarviOverlayListAdapter::Delete(int i) { document_.m_overlays.erase(document_.m_overlays.begin() + i); }
void TarviOverlayListAdapter::DeleteAll() { document_.DeleteAllOverlays(); }
bool TarviOverlayListAdapter::AddWhole() { return document_.AddCurrentAsOverlay() != 0; }
bool TarviOverlayListAdapter::Replace(int i) { return document_.ReplaceOverlay(i) != 0; }

void TarviOverlayListAdapter::Repaint() {
    // Calling an empty std::function throws, so an adapter built without a callback skips the
    // redraw.
    if (repaint_)
        repaint_();
}

std::string TarviReplaceRefusal(int selectedRows) {
    if (selectedRows < 1)
        return "Please, first make selection of one item!";
    if (selectedRows > 1)
        return "Please, select only one item!";
    return {};
}

std::string TarviColorRefusal(int selectedRows, bool individualOverlayColors) {
    if (!individualOverlayColors)
        return "Color change not allowed in single color mode!";
    if (selectedRows < 1)
        return "To change the color, first make selection of one item!";
    if (selectedRows > 1)
        return "Please select only one item!";
    return {};
}

GraphColors OverlayColorsOf(const tarvi::TarviColors& colors) {
    using tarvi::TarviColors;
    GraphColors result{};
    result.plot1 = colors.word[TarviColors::kCurve];
    result.grid = colors.word[TarviColors::kGrid];
    result.subGrid = colors.word[TarviColors::kSubGrid];
    result.tick = colors.word[TarviColors::kTick];
    result.cursor = colors.word[TarviColors::kCursor];
    result.marker = colors.word[TarviColors::kMarker];
    result.graphBkg = colors.word[TarviColors::kGraphBkg];
    result.marginBkg = colors.word[TarviColors::kWindowBkg];
    result.labelText = colors.word[TarviColors::kGraphText];
    result.titleText = colors.word[TarviColors::kGraphText];
    // Word 17 goes to slot 0, word 18 to slot 1, and so on. The count must stay within the fifteen
    // overlay words, since slot 15 would pick up the flag in word 32.
    for (int i = 0; i < kOverlayColorCount; ++i)
        result.overlay[i] = colors.word[TarviColors::kOverlay + i];
    result.individualOverlayColors = colors.word[TarviColors::kIndividualOverlays] != 0 ? 1 : 0;
    return result;
}

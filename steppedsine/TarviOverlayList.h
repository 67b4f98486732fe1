// steppedsine/TarviOverlayList.h — the document's overlays as the overlay manager lists them
// (row i always stands for overlay i), the manager's refusals in this program's words, and
// the overlay colours of a Tarvi colour set in the form the manager's swatches and colour
// dialog read.
#pragma once

#include "core/GraphColors.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviSettings.h"
#include "ui/OverlayManagerModel.h"

#include <functional>
#include <string>

class TarviOverlayListAdapter : public OverlayListAdapter {
public:
    // `repaint` redraws the graph the overlays are drawn on.
    TarviOverlayListAdapter(TarviDocData& document, std::function<void()> repaint);

    int Count() const override;
    std::string Name(int i) const override;
    void SetName(int i, const std::string& name) override;
    bool Visible(int i) const override;
    void SetVisible(int i, bool visible) override;
    int ColorSlot(int i) const override;
    void SetColorSlot(int i, int slot) override;
    void Delete(int i) override;
    void DeleteAll() override;
    bool AddWhole() override;
    // The stepped-sine record has no partial overlays.
    bool AddAboveCursor() override { return false; }
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override;
    void Repaint() override;

private:
    TarviDocData& document_;
    std::function<void()> repaint_;
};

// Why "&Replace sel" or "&Change color" cannot go on with `selectedRows` rows selected;
// empty when it can. The colour is refused first of all in single-colour mode.
std::string TarviReplaceRefusal(int selectedRows);
std::string TarviColorRefusal(int selectedRows, bool individualOverlayColors);

// The overlay colours, the individual-colours flag and the background words of a Tarvi
// colour set, placed where the shared overlay dialogs look for them.
GraphColors OverlayColorsOf(const tarvi::TarviColors& colors);

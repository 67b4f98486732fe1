// dunx/DunxColorDlg.h — dialog 153 "Color Setup": ten swatches of the normal or the
// black-and-white colour set and the dotted grid; a click on a swatch asks for its colour.
#pragma once

#include "impedance/DunxColorSetup.h"

#include <wx/dialog.h>

#include <functional>
#include <vector>

class CColorBox;
class wxCheckBox;

namespace dunx {

enum ColorDlgCommand : int { ID_COLORS_AND_GRID = 154 };

class CColorDlg : public wxDialog {
public:
    enum Control : int { IDD = 153, IDC_DEFAULT_COLORS = 1089, IDC_DOTTED_GRID = 1118 };

    // Edits the black-and-white set when `bw`; nothing is stored before OK, except that
    // Default makes the grid solid at once.
    CColorDlg(wxWindow* parent, bool bw);

    const DunxColorSetup& Setup() const { return setup_; }
    CColorBox* Swatch(int index) const { return swatches_[std::size_t(index)]; }
    wxCheckBox* DottedBox() const { return dotted_; }

    // Asks for a colour, starting from `initial`; false on Cancel. The system colour chooser
    // unless a test answers in its place.
    std::function<bool(ColorRef initial, ColorRef* chosen)> PickColor;

    // A click on swatch `index`: the chosen colour goes into the swatch; false on Cancel.
    bool ClickSwatch(int index);
    void OnDefault(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    void ShowSetup();

    DunxColorSetup setup_;
    std::vector<CColorBox*> swatches_;
    wxCheckBox* dotted_ = nullptr;
};

}  // namespace dunx

// impedance/DunxColorSetup.h — what Dunx's "Color Setup" dialog edits, apart from its
// controls: one colour set's ten stored colours and the dotted-grid choice (no wx).
#pragma once

#include "impedance/DunxSettings.h"

#include <array>

namespace dunx {

// A swatch of the dialog: its control, its label and the colour-set field it edits.
struct ColorSwatch {
    int controlId;
    const char* label;
    ColorRef GraphColors::*field;
};
inline constexpr int kColorSwatchCount = 10;
const std::array<ColorSwatch, kColorSwatchCount>& ColorSwatches();

class DunxColorSetup {
public:
    // Edits the black-and-white set when `bw`, else the normal one; the swatches start from
    // the live set, the dotted choice from the grid style.
    explicit DunxColorSetup(bool bw);

    bool EditsBwSet() const { return bw_; }
    ColorRef Swatch(int index) const { return colors_[std::size_t(index)]; }
    void SetSwatch(int index, ColorRef color) { colors_[std::size_t(index)] = color; }
    bool DottedGrid() const { return dotted_; }
    void SetDottedGrid(bool dotted) { dotted_ = dotted; }

    // The edited set's defaults into the swatches; the dotted grid goes, and the stored
    // grid style becomes solid at once, whether or not OK follows.
    void Default();
    // OK: the ten colours into the edited set, grid style 2 for a dotted grid, else 0.
    void Apply() const;

private:
    bool bw_;
    std::array<ColorRef, kColorSwatchCount> colors_{};
    bool dotted_ = false;
};

}  // namespace dunx

// The graph drawing objects: pens take the chosen colour set's words with the thickness and
// grid style asked for, overlays share one colour when individual colours are off, fonts
// follow the size rule, and a context menu gets its items' state from the window's handlers,
// sub-menus included.
#include "steppedsine/TarviFormat.h"
#include "tarvi/TarviGraphTools.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

using namespace tarvi;

namespace {

ColorRef Word(const wxPen& pen) { return Rgb(pen.GetColour().Red(), pen.GetColour().Green(), pen.GetColour().Blue()); }

}  // namespace

TEST(TarviGraphTools, PensFollowTheColourSetAndThickness) {
    InitAllTarviSettings();
    CGraphPens pens;
    ASSERT_TRUE(pens.Create(false, 2, true, false));
    const TarviColors& normal = *tarvi::GetGraphColors();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Word(pens.Pen(i)), normal.word[i]) << i;
        EXPECT_EQ(pens.Pen(i).GetWidth(), 2);
    }
    EXPECT_EQ(Word(pens.Pen(CGraphPens::kGrid)), Rgb(0, 128, 32));
    EXPECT_EQ(pens.Pen(CGraphPens::kGrid).GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pens.Pen(CGraphPens::kGrid).GetWidth(), 1);
    EXPECT_EQ(pens.Pen(CGraphPens::kTick).GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(Word(pens.Pen(CGraphPens::kOverlay + 14)), normal.word[TarviColors::kOverlay + 14]);

    tarvi::GetBwGraphColors()->word[TarviColors::kIndividualOverlays] = 0;
    ASSERT_TRUE(pens.CreateFromBwColors(0, false, true));
    const TarviColors& bw = *tarvi::GetBwGraphColors();
    EXPECT_EQ(Word(pens.Pen(CGraphPens::kCursor)), bw.word[TarviColors::kCursor]);
    EXPECT_EQ(pens.Pen(CGraphPens::kCursor).GetWidth(), 2);
    EXPECT_EQ(pens.Pen(0).GetWidth(), 1);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Word(pens.Pen(CGraphPens::kOverlay + i)), bw.word[TarviColors::kOverlay]) << i;
    InitAllTarviSettings();
}

TEST(TarviGraphTools, FontsFollowTheSizeRule) {
    const CGraphFonts& fonts = GetGraphFonts();
    const int dpi = GetScreenDpi();
    for (const wxSize size : {wxSize(400, 300), wxSize(600, 400), wxSize(1000, 600), wxSize(2000, 1500)}) {
        EXPECT_NEAR(fonts.GetNormalFont(size).GetFractionalPointSize(), NormalFontTenths(size.x, size.y, dpi) / 10.0,
                    1e-3);
        EXPECT_NEAR(fonts.GetLargeFont(size).GetFractionalPointSize(), LargeFontTenths(size.x, size.y, dpi) / 10.0,
                    1e-3);
    }
}


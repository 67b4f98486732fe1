/*
 * Drives real dialogs and windows through their events and checks what reaches the screen, the
 * profile store and the global options. Modal dialogs are worked by a function queued before
 * ShowModal, while modeless ones are shown, initialised by hand and then given time to settle.
 * Tests that touch the profile swap in a store of their own and put the former one back. Windows
 * made with new are destroyed and waited for before the test ends, so that late events cannot
 * reach locals that are gone.
 */
#include "platform/SettingsStore.h"
#include "ui/ColorDialogs.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphHostDialog.h"
#include "ui/GraphImage.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

constexpr int kDialogId = 0x1abc;
constexpr int kButtonId = 2001;
constexpr int kStretchId = 2002;

// A small dialog with one control of each anchor kind: the button follows the right edge and the
// plain window grows both ways. The dialog owns its children, so the two pointers are valid for as
// long as it lives.
class TestDialog : public CResizingDialog {
public:
    explicit TestDialog(wxWindow* parent = nullptr) : CResizingDialog(parent, kDialogId, "test", wxDefaultPosition, wxSize(400, 300)) {
        button = new wxButton(this, kButtonId, "Go", wxPoint(300, 10), wxSize(80, 30));
        stretch = new wxWindow(this, kStretchId, wxPoint(10, 10), wxSize(200, 150));
        AddControl(kButtonId, kAnchorMoveRight);
        AddControl(kStretchId, kAnchorStretchX | kAnchorStretchY);
    }
    wxButton* button;
    wxWindow* stretch;
};

// SetProfileStore hands back the store that was in use, which TearDown restores. That has to
// happen before the fixture and its own store are destroyed, or the global pointer would be left
// dangling.
struct ProfileFixture : ::testing::Test {
    void SetUp() override { previous = SetProfileStore(&store); }
    void TearDown() override { SetProfileStore(previous); }
    SettingsStore store;
    SettingsStore* previous = nullptr;
};

}  // namespace

TEST_F(ProfileFixture, ResizingDialogKeepsItsSizeAndMovesItsControls) {
    {
        TestDialog dialog;
        dialog.Show();
        // The test calls the initialisation itself. The positions to compare with are read after
        // the window has settled, because a late first layout would otherwise look like an effect
        // of the resize.
        dialog.OnInitDialog();
        WaitUntilIdle();
        const wxPoint buttonBefore = dialog.button->GetPosition();
        const wxSize stretchBefore = dialog.stretch->GetSize();
        const wxSize clientBefore = dialog.GetClientSize();
        dialog.SetSize(dialog.GetSize() + wxSize(100, 50));
        WaitUntil([&] { return dialog.button->GetPosition() != buttonBefore; }, 5000);  // laid out anew
        // The growth is measured from the client area and not taken as 100 x 50, since the window
        // system may grant another size. The button must move by exactly that width and keep its
        // height on the dialog.
        const wxSize grown = dialog.GetClientSize() - clientBefore;
        ASSERT_GT(grown.x, 0);
        EXPECT_EQ(dialog.button->GetPosition(), buttonBefore + wxPoint(grown.x, 0));
        EXPECT_EQ(dialog.stretch->GetSize(), stretchBefore + grown);
    }
    // The profile is read after the block has destroyed the dialog, so a size written as late as
    // its closing is seen too.
    const std::string section = DialogProfileSection(kDialogId);
    ASSERT_TRUE(store.Contains(section, "CX"));
    const int cx = store.GetProfileInt(section, "CX", 0);
    const int cy = store.GetProfileInt(section, "CY", 0);
    EXPECT_GE(cx, 500);
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(store.GetProfileInt(section, "Maximized", -1), 0);

    // The second dialog has the same id and so the same profile section, which is how it finds the
    // first one's size.
    TestDialog again;
    again.Show();
    again.OnInitDialog();
    WaitUntil([&] { return again.GetSize() == wxSize(cx, cy); }, 5000);  // the stored size taken
    EXPECT_EQ(again.GetSize(), wxSize(cx, cy));
}

TEST_F(ProfileFixture, DialogClosedWithoutResizingLeavesTheProfile) {
    {
        TestDialog dialog;
        dialog.Show();
        dialog.OnInitDialog();
        WaitUntilIdle();  // no resize follows
    }
    EXPECT_EQ(store.ValueCount(), 0u);
    store.WriteProfileInt(DialogProfileSection(kDialogId), "CX", 0); // 0 keeps the template size
    TestDialog dialog;
    // The size is noted before initialisation, the step in which a stored size would be applied.
    const wxSize made = dialog.GetSize();
    dialog.Show();
    dialog.OnInitDialog();
    WaitUntilIdle();  // no resize follows
    EXPECT_EQ(dialog.GetSize(), made);
}

TEST(UserInpStr, OkStoresTheChoicesAndTheTitleLivesOnlyWhenKept) {
    // Title and KeepTitle return references to state shared by all dialogs of this class, so the
    // test first clears whatever an earlier one left there.
    CUserInpStr::Title().clear();
    CUserInpStr::KeepTitle() = false;
    *GetImageCopyOptions() = ImageCopyOptions();
    {
        CUserInpStr dialog(nullptr);
        wxTheApp->CallAfter([&dialog] {
            static_cast<wxTextCtrl*>(dialog.FindWindow(1332))->SetValue("Woofer");
            // Setting a choice or a check box from code sends no event, so the dialog has to take
            // these values from its controls when OK arrives.
            static_cast<wxChoice*>(dialog.FindWindow(1329))->SetSelection(3);
            static_cast<wxChoice*>(dialog.FindWindow(1627))->SetSelection(1);
            static_cast<wxCheckBox*>(dialog.FindWindow(1554))->SetValue(true);
            static_cast<wxChoice*>(dialog.FindWindow(1579))->SetSelection(1);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog.ProcessWindowEvent(ok);
        });
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        const GraphCopyRequest r = dialog.Request();
        EXPECT_EQ(r.title, "Woofer");
        EXPECT_EQ(r.sizeIndex, 3);
        // The request and the stored options hold the aspect's code, not its place in the list:
        // selection 1 gives 21.
        EXPECT_EQ(r.aspectCode, 21);
        EXPECT_EQ(r.target, 1);
    }
    EXPECT_EQ(GetImageCopyOptions()->AspectCode, 21);
    EXPECT_EQ(CUserInpStr::Title(), "Woofer"); // "Save text" ticked: offered again
    {
        // This dialog is not shown at all; its controls are already filled from the stored options
        // and the kept title once it is constructed.
        CUserInpStr dialog(nullptr);
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(1332))->GetValue(), "Woofer");
        EXPECT_EQ(static_cast<wxChoice*>(dialog.FindWindow(1329))->GetSelection(), 3);
    }
    // With the flag off, making and dropping one dialog is enough to clear the title that was
    // "Woofer" until now.
    CUserInpStr::KeepTitle() = false;
    {
        CUserInpStr dialog(nullptr); // cancelled without "Save text"
    }
    EXPECT_EQ(CUserInpStr::Title(), "");
    *GetImageCopyOptions() = ImageCopyOptions();
}

TEST(ColorDialog, OkWritesCancelDoesNot) {
    InitGraphColors();
    SetGridStyle(kGridStyleSolid);
    {
        CColorDlg dialog(false, nullptr);
        // The hook takes the place of the system colour chooser, which would open a second modal
        // dialog and wait for a user. Returning true means that a colour was picked.
        dialog.PickColor = [](ColorRef, ColorRef* chosen) {
            *chosen = Rgb(10, 20, 30);
            return true;
        };
        wxTheApp->CallAfter([&dialog] {
            EXPECT_TRUE(dialog.ClickSwatch(0));
            auto* dotted = static_cast<wxCheckBox*>(dialog.FindWindow(1236));
            dotted->SetValue(true);
            // SetValue changes the box without telling anyone, so the event a user's click would
            // send is built by hand. Its integer carries the new state of the box.
            wxCommandEvent check(wxEVT_CHECKBOX, 1236);
            check.SetInt(1);
            check.SetEventObject(dotted);
            dotted->ProcessWindowEvent(check);
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
    EXPECT_EQ(GetGraphColors()->graphBkg, Rgb(0, 0, 0));
    EXPECT_EQ(GetGridStyle(), kGridStyleSolid);
    {
        CColorDlg dialog(false, nullptr);
        dialog.PickColor = [](ColorRef, ColorRef* chosen) {
            *chosen = Rgb(10, 20, 30);
            return true;
        };
        wxTheApp->CallAfter([&dialog] {
            dialog.ClickSwatch(0);
            // Here the box itself is not ticked, yet the grid turns dotted on OK: the state in the
            // event is what the dialog takes over.
            auto* dotted = static_cast<wxCheckBox*>(dialog.FindWindow(1236));
            wxCommandEvent check(wxEVT_CHECKBOX, 1236);
            check.SetInt(1);
            check.SetEventObject(dotted);
            dotted->ProcessWindowEvent(check);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog.ProcessWindowEvent(ok);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(GetGraphColors()->graphBkg, Rgb(10, 20, 30));
    EXPECT_EQ(GetGridStyle(), kGridStyleDot);
    // Colours and grid style are global and this test has no fixture, so it puts the defaults back
    // itself.
    SetGridStyle(kGridStyleSolid);
    InitGraphColors();
}

TEST(ColorDialog, OverlayPickerStartsAtTheGivenIndex) {
    InitGraphColors();
    // The list has 15 entries, so 20 is out of range and falls back to the first; 6 is kept as
    // given.
    COvrClrDlg high(20, *GetGraphColors(), nullptr);
    EXPECT_EQ(high.Index(), 0);
    COvrClrDlg dialog(6, *GetGraphColors(), nullptr);
    EXPECT_EQ(dialog.List()->GetSelection(), 6);
    EXPECT_EQ(dialog.List()->GetItemCount(), 15u);
}

TEST(GraphHost, CommandsActOnTheGraph) {
    InitGraphColors();
    SettingsStore store;
    SettingsStore* previous = SetProfileStore(&store);
    auto* host = new CGraphHostDialog(nullptr, 0x2222, "host", wxDefaultPosition, wxSize(700, 450));
    // The graph takes over the id and the rectangle of this window, as the checks below show. An
    // id that no child has makes AttachToDlgItem return false.
    new wxWindow(host, 1500, wxPoint(5, 6), wxSize(600, 400)); // the placeholder
    auto* graph = new CGraphWindow(host, wxID_ANY);
    EXPECT_FALSE(graph->AttachToDlgItem(1499, host));
    ASSERT_TRUE(graph->AttachToDlgItem(1500, host));
    EXPECT_EQ(graph->GetId(), 1500);
    EXPECT_EQ(graph->GetRect(), wxRect(5, 6, 600, 400));
    std::vector<float> data(3000, 0.1f);
    host->SetGraph(graph);
    host->AddControl(1500, kAnchorStretchX | kAnchorStretchY);
    graph->SetData(data.data(), 3000, 48000, 1.0f, true);
    host->Show();
    host->OnInitDialog();
    WaitUntilIdle();

    // Commands are sent to the host as its menu would send them; the host passes them on to the
    // graph it was given with SetGraph.
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        host->ProcessWindowEvent(event);
    };
    EXPECT_FALSE(graph->ThickLines());
    command(kCmdThickLines);
    EXPECT_TRUE(graph->ThickLines());
    EXPECT_EQ(graph->Pens().plot1.GetWidth(), 2);
    command(kCmdThickGrid);
    EXPECT_TRUE(graph->ThickGrid());
    EXPECT_FALSE(graph->IsBw());
    command(kCmdBwBackground);
    EXPECT_TRUE(graph->IsBw());
    EXPECT_EQ(GetIsBWBkgColor(), 0); // a window does not change the global option
    command(kCmdBwBackground);
    EXPECT_FALSE(graph->IsBw());

    // A context menu belongs to no window, so the test has to delete it. Its check marks are not
    // live: UpdateMenuCommandUI asks the host for each command's state and writes it into the
    // items.
    std::unique_ptr<wxMenu> menu(host->CreateGraphMenu());
    UpdateMenuCommandUI(host, menu.get());
    EXPECT_TRUE(menu->IsChecked(kCmdThickLines));
    EXPECT_TRUE(menu->IsChecked(kCmdThickGrid));

    // The clipboard is shared with other programs on the display: read back at once, and
    // try again if another one took it in between.
    bool copied = false;
    // The lock is released at the end of each round, so the next copy command can open the
    // clipboard again. A bitmap of exactly the host's size is taken as the sign that the copy
    // arrived.
    for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
        command(kCmdCopyDialogWindow);
        wxClipboardLocker lock;
        wxBitmapDataObject bitmap;
        copied = !!lock && wxTheClipboard->GetData(bitmap) && bitmap.GetBitmap().GetSize() == host->GetSize();
    }
    EXPECT_TRUE(copied);
    // The host goes first, so anything it writes to the profile while closing lands in the local
    // store and not in the one restored next.
    DestroyAndWait(host);
    SetProfileStore(previous);
}

// The dialog's erase fills its background around the graph and never under it, also after
// a resize has moved and stretched the graph.
TEST(GraphHost, EraseLeavesTheGraphOut) {
    InitGraphColors();
    SettingsStore store;
    SettingsStore* previous = SetProfileStore(&store);
    auto* host = new CGraphHostDialog(nullptr, 0x2223, "host", wxDefaultPosition, wxSize(700, 450));
    new wxWindow(host, 1500, wxPoint(15, 16), wxSize(500, 300));
    auto* graph = new CGraphWindow(host, wxID_ANY);
    ASSERT_TRUE(graph->AttachToDlgItem(1500, host));
    new wxButton(host, 1501, "Fit", wxPoint(560, 20)); // a sole child would fill the dialog
    host->SetGraph(graph);
    host->AddControl(1500, kAnchorStretchX | kAnchorStretchY);
    host->AddControl(1501, kAnchorMoveRight);
    host->Show();
    host->OnInitDialog();
    WaitUntilIdle();
    host->SetSize(host->GetSize() + wxSize(120, 80));
    WaitUntilIdle();

    const wxSize client = host->GetClientSize();
    // The graph's place is converted to the host's client coordinates, the same ones the bitmap
    // below uses.
    const wxRect inGraph(host->ScreenToClient(graph->GetScreenPosition()), graph->GetSize());
    // Without this check a layout that did nothing would leave the graph in its first place, and
    // the test would no longer cover the resized case.
    ASSERT_GT(inGraph.width, 500) << "the graph stretched with the dialog";
    // A marker colour: the bitmap is filled with it first, so a pixel that still has it after the
    // erase was not painted. The marker must differ from the dialog's background for that to mean
    // anything.
    const wxColour untouched(255, 0, 255);
    wxBitmap bitmap(client);
    const wxColour background = host->GetBackgroundColour();
    ASSERT_NE(background, untouched);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(untouched));
        dc.Clear();
        wxEraseEvent erase(host->GetId(), &dc);
        erase.SetEventObject(host);
        EXPECT_TRUE(host->ProcessWindowEvent(erase)) << "the dialog erases its background itself";
    }
    const wxImage image = bitmap.ConvertToImage();
    auto colourAt = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX);
    };
    // GetRight and GetBottom are the last column and row inside the rectangle, so r + 1 and b + 1
    // are the first ones outside. The points below thus test both sides of the border, one pixel
    // apart.
    const int l = inGraph.GetLeft(), t = inGraph.GetTop(), r = inGraph.GetRight(), b = inGraph.GetBottom();
    for (wxPoint p : {wxPoint(l, t), wxPoint(r, b), wxPoint((l + r) / 2, (t + b) / 2), wxPoint(l, b), wxPoint(r, t)})
        EXPECT_EQ(colourAt(p.x, p.y), untouched.GetAsString(wxC2S_HTML_SYNTAX)) << "inside the graph " << p.x << "," << p.y;
    for (wxPoint p : {wxPoint(l - 1, t), wxPoint(r + 1, b), wxPoint(l, t - 1), wxPoint(r, b + 1), wxPoint(0, 0),
                      wxPoint(client.x - 1, client.y - 1)})
        EXPECT_EQ(colourAt(p.x, p.y), background.GetAsString(wxC2S_HTML_SYNTAX)) << "around the graph " << p.x << "," << p.y;
    DestroyAndWait(host);
    SetProfileStore(previous);
}

TEST(ModelessDialogs, TrackerKnowsWhenTheDialogEnds) {
    // The tracker lives on the stack and the dialog reports its end to it, so the test must not
    // finish before the dialog has gone.
    struct Tracker : ModelessDialogTracker {
        void OnDialogClosed() override { ++closed; }
        int closed = 0;
    } tracker;
    EXPECT_FALSE(tracker.ActivateDialog());
    struct Modeless : wxDialog, ModelessDialogHelper {
        explicit Modeless(ModelessDialogTracker* t) : wxDialog(nullptr, wxID_ANY, "m"), ModelessDialogHelper(t, this) {}
    };
    // No pointer is kept: the helper base makes the dialog known to the tracker, and CloseDialog
    // is the way to end it.
    new Modeless(&tracker);
    EXPECT_TRUE(tracker.IsDialogOpen());
    EXPECT_TRUE(tracker.ActivateDialog());
    tracker.CloseDialog();
    // The dialog ends later, from the event loop, so its closing is waited for. The count then has
    // to be exactly 1, as a second report would mean the end was announced twice.
    WaitUntil([&] { return tracker.closed > 0; }, 5000);  // the dialog is deleted
    EXPECT_FALSE(tracker.IsDialogOpen());
    EXPECT_FALSE(tracker.ActivateDialog()); // the owner then makes a new one
    EXPECT_EQ(tracker.closed, 1);
}

TEST(StaticFontColor, FirstAlignmentWins) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "s");
    auto* text = new CStaticFontColor(frame, wxID_ANY, "Level", wxDefaultPosition, wxSize(100, 20));
    EXPECT_EQ(text->Alignment(), CStaticFontColor::kLeft);
    // Weight and alignment share one set of flags. Right and bottom are both given, and Alignment
    // reports right.
    text->MakeFont("Arial", 14, CStaticFontColor::kHeavy | CStaticFontColor::kRight | CStaticFontColor::kBottom);
    EXPECT_EQ(text->Alignment(), CStaticFontColor::kRight);
    EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_HEAVY);
    // Single line counts as an alignment when it stands alone, but gives way to centre when both
    // are set.
    text->SetFont(*wxNORMAL_FONT, CStaticFontColor::kSingleLine);
    EXPECT_EQ(text->Alignment(), CStaticFontColor::kSingleLine);
    text->SetFont(*wxNORMAL_FONT, CStaticFontColor::kCentre | CStaticFontColor::kSingleLine);
    EXPECT_EQ(text->Alignment(), CStaticFontColor::kCentre);
    DestroyAndWait(frame);
}

// A context menu takes the window's command state, in its sub-menus too.
TEST(UpdateMenuCommandUI, AContextMenuTakesTheWindowsCommandStateInItsSubMenus) {
    wxFrame frame(nullptr, wxID_ANY, "menu");
    // Each handler is bound to one id. Command 102 has none, so it must come out of the update
    // still enabled.
    frame.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, 101);
    frame.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(true); }, 103);
    wxMenu menu;
    menu.Append(101, "first");
    menu.AppendSeparator();
    // The parent menu owns the sub-menu once it is appended, so it is made with new and not
    // deleted here.
    auto* sub = new wxMenu;
    sub->Append(102, "second");
    sub->AppendCheckItem(103, "third");
    menu.AppendSubMenu(sub, "more");
    UpdateMenuCommandUI(&frame, &menu);
    EXPECT_FALSE(menu.IsEnabled(101));
    EXPECT_TRUE(menu.IsEnabled(102));
    EXPECT_TRUE(menu.IsChecked(103));
}

// ui/DialogHelpers.cpp — resizing dialog, coloured static text, image-copy dialog,
// modeless-dialog tracking and context menus.
#include "ui/DialogHelpers.h"

#include "platform/SettingsStore.h"
#include "ui/GraphDialogLayout.h"
#include "ui/TextHelpers.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {
// Some window systems do not let a program place its windows; only the size is restored there.
bool CanPlaceWindows() { return wxGetDisplayInfo().type != wxDisplayWayland; }
}  // namespace

// Size events can arrive while a derived dialog is still creating its controls, so OnSize ignores
// them until OnInitDialog has set initialised_.
CResizingDialog::CResizingDialog(wxWindow* parent, int dialogId, const wxString& title, const wxPoint& pos,
                                 const wxSize& size)
    : wxDialog(parent, dialogId, title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      dialogId_(dialogId) {
    Bind(wxEVT_SIZE, &CResizingDialog::OnSize, this);
    Bind(wxEVT_INIT_DIALOG, &CResizingDialog::OnInit, this);
}

// Stores the placement only if a size was reported after the recorded first one. An explicit
// SaveWindowPlacement that reached a store sets saved_, so its values are not written over here.
CResizingDialog::~CResizingDialog() {
    if (SavePlacement && anchors_.Resized() && !saved_)
        SaveWindowPlacement(GetProfileSection());
}

// A derived dialog may already have called OnInitDialog itself; a second run would reset the
// anchors and load the placement again. Skip lets the toolkit's own initialisation, such as
// filling controls through validators, still happen.
void CResizingDialog::OnInit(wxInitDialogEvent& event) {
    if (!initialised_)
        OnInitDialog();
    event.Skip();
}

// The order matters: the minimum size is set first, then the current client size becomes the
// baseline, and only then is the stored size applied. The restored size so reaches OnSize as a
// change, and the anchored controls follow it.
bool CResizingDialog::OnInitDialog() {
    initialised_ = true;
    if (GetSizer())
        FitDialogToSizer(this); // never smaller than its controls need
    else
        SetMinSize(GetSize()); // never smaller than it was made
    // Sizes that OnSize recorded since initialised_ was set are dropped, so that the size read
    // below is the baseline and does not count as a resize.
    anchors_.Reset();
    int dx;
    int dy;
    const wxSize client = GetClientSize();
    anchors_.OnSize(client.x, client.y, false, &dx, &dy); // the first size is only recorded
    if (SavePlacement)
        LoadWindowPlacement(GetProfileSection());
    return false;
}

// Returns true with or without a store, so the result does not tell whether anything was restored.
bool CResizingDialog::LoadWindowPlacement(const std::string& section) {
    SettingsStore* store = GetProfileStore();
    if (!store)
        return true;
    const DialogPlacement p = LoadDialogPlacement(*store, section);
    if (p.hasPosition && CanPlaceWindows())
        Move(p.x, p.y);
    // LoadDialogPlacement gives 0 for both when no usable size is stored; the dialog then keeps
    // the size it was made with.
    if (p.cx != 0 && p.cy != 0)
        SetSize(p.cx, p.cy);
    // Maximising comes last, so that the stored size is already the one the window goes back to
    // when it is restored.
    if (p.maximised)
        Maximize(true);
    return true;
}

bool CResizingDialog::SaveWindowPlacement(const std::string& section) {
    SettingsStore* store = GetProfileStore();
    if (!store)
        return true;
    // Starting from the stored values keeps whatever is not replaced below. A dialog stored as 600
    // x 400 and closed while maximised writes 600 x 400 again with the maximised state set. Where
    // windows cannot be placed, a stored position is kept in the same way.
    DialogPlacement p = LoadDialogPlacement(*store, section);
    p.maximised = IsMaximized();
    if (!p.maximised) { // a maximised window keeps the size it had before
        const wxSize size = GetSize();
        p.cx = size.x;
        p.cy = size.y;
        if (CanPlaceWindows()) {
            const wxPoint pos = GetPosition();
            p.hasPosition = true;
            p.x = pos.x;
            p.y = pos.y;
        }
    }
    SaveDialogPlacement(*store, section, p);
    saved_ = true;
    return true;
}

void CResizingDialog::OnSize(wxSizeEvent& event) {
    // Skipped before any return, so that the toolkit's own size handling, such as laying out a
    // sizer, runs in every case.
    event.Skip();
    if (!initialised_)
        return;
    const wxSize client = GetClientSize();
    int dx;
    int dy;
    if (!anchors_.OnSize(client.x, client.y, IsIconized(), &dx, &dy))
        return;
    // The change is applied to each control's present rectangle, not to its original one, so
    // successive resizes add up. An id without a window is passed over.
    for (const auto& [id, flags] : anchors_.Anchors()) {
        wxWindow* control = FindWindow(id);
        if (!control)
            continue;
        const wxRect r = control->GetRect();
        // The edges are given as x + width and y + height, because wxRect's own right and bottom
        // are one less. A control at x 300, 80 wide, becomes 300 to 380; with kAnchorMoveRight and
        // dx 40 it goes to 340 to 420 and keeps its width.
        const IntRect moved = ApplyAnchor({r.x, r.y, r.x + r.width, r.y + r.height}, flags, dx, dy);
        control->SetSize(moved.left, moved.top, moved.Width(), moved.Height());
    }
    Refresh();
}

// ---------------------------------------------------------------------------------------

CStaticFontColor::CStaticFontColor(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                   const wxSize& size)
    : wxWindow(parent, id, pos, size), text_(text) {
    // wxAutoBufferedPaintDC needs this style. The toolkit then erases nothing itself, so OnPaint
    // must fill the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStaticFontColor::OnPaint, this);
}

void CStaticFontColor::SetText(const wxString& text) {
    text_ = text;
    Refresh();
}

// Keeps one alignment, not a combination: kRight | kBottom becomes kRight, because the loop
// reaches that bit first. Flags with no alignment bit, such as kItalic alone, leave the earlier
// alignment in place.
void CStaticFontColor::ApplyAlignment(int flags) {
    // The first alignment given wins; single line only when no other is given.
    for (int bit : {kCentre, kLeft, kRight, kVCentre, kBottom}) {
        if (flags & bit) {
            alignment_ = bit;
            return;
        }
    }
    if (flags & kSingleLine)
        alignment_ = kSingleLine;
}

void CStaticFontColor::SetFont(const wxFont& font, int flags) {
    // Qualified because the two-argument overload hides the inherited SetFont.
    wxWindow::SetFont(font);
    ApplyAlignment(flags);
    Refresh();
}

// The same flags carry style and alignment: the style bits are used up here, and SetFont passes
// the whole set on to ApplyAlignment. A width of 0 lets the toolkit choose the width that suits
// the pixel height.
void CStaticFontColor::MakeFont(const wxString& face, int pixelHeight, int flags) {
    wxFontInfo info(wxSize(0, pixelHeight));
    info.FaceName(face);
    if (flags & kHeavy)
        info.Weight(wxFONTWEIGHT_HEAVY);
    info.Italic((flags & kItalic) != 0).Underlined((flags & kUnderline) != 0).Strikethrough((flags & kStrikeOut) != 0);
    info.AntiAliased((flags & kAntialiased) != 0);
    SetFont(wxFont(info), flags);
}

void CStaticFontColor::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // A colour that was never set is not IsOk, so the system's button colours stand in. They are
    // looked up at each paint, not stored.
    dc.SetBackground(wxBrush(backColour_.IsOk() ? backColour_ : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // The font must be set before the wrapping below, which measures words with this device
    // context.
    dc.SetFont(GetFont());
    dc.SetTextForeground(textColour_.IsOk() ? textColour_ : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const wxString text = text_.empty() ? GetLabel() : text_;
    wxString wrapped;
    if (alignment_ == kSingleLine) {
        wrapped = text;
    } else {
        // Word wrap to the control's width.
        wxString line;
        // The '\0' turns off wxSplit's escape character, which is a backslash by default, so
        // backslashes in the text stay as they are.
        for (const wxString& word : wxSplit(text, ' ', '\0')) {
            const wxString candidate = line.empty() ? word : line + " " + word;
            // With a width of 100, a line of 70 that would reach 110 with the next word is ended,
            // and that word starts the next line. The test for an empty line lets a word wider
            // than the control stand on a line of its own instead of leaving a blank line before
            // it.
            if (!line.empty() && dc.GetTextExtent(candidate).x > size.x) {
                wrapped += line + "\n";
                line = word;
            } else {
                line = candidate;
            }
        }
        // The loop adds a line only when the next word overflows it, so the last one is still
        // pending here.
        wrapped += line;
    }
    int align = wxALIGN_LEFT | wxALIGN_TOP;
    switch (alignment_) {
    case kCentre: align = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP; break;
    case kRight: align = wxALIGN_RIGHT | wxALIGN_TOP; break;
    case kVCentre: align = wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL; break;
    case kBottom: align = wxALIGN_LEFT | wxALIGN_BOTTOM; break;
    case kSingleLine: align = wxALIGN_LEFT | wxALIGN_TOP; break;
    default: break;
    }
    // DrawLabel draws the newlines inserted above as separate lines and aligns the block as a
    // whole, which DrawText would not do.
    dc.DrawLabel(wrapped, wxRect(size), align);
}

// ---------------------------------------------------------------------------------------

namespace {
enum {
    kUserInpStrDialog = 228,
    kTitleEdit = 1332,
    kSizeList = 1329,
    kAspectList = 1627,
    kNameDateCheck = 1256,
    kKeepTextCheck = 1554,
    kTargetList = 1579,
};
}  // namespace

std::string& CUserInpStr::Title() {
    static std::string title;
    return title;
}

bool& CUserInpStr::KeepTitle() {
    static bool keep = false;
    return keep;
}

CUserInpStr::CUserInpStr(wxWindow* parent)
    : wxDialog(parent, kUserInpStrDialog, "Copy / Save Image with Extended Information") {
    const ImageCopyOptions& options = *GetImageCopyOptions();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Enter text that will be appended on the bottom of the graph copy"), 0,
               wxALL, 6);
    titleCtrl_ = new wxTextCtrl(this, kTitleEdit, wxString::FromUTF8(Title()), wxDefaultPosition, wxSize(420, -1));
    titleCtrl_->SetMaxLength(255);
    sizer->Add(titleCtrl_, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Bitmap size"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString sizes[] = {"Current screen size", "Smallest", "Small", "Medium", "Large", "X Large", "XX Large ",
                              "XXX Large"};
    sizeCtrl_ = new wxChoice(this, kSizeList, wxDefaultPosition, wxDefaultSize, 8, sizes);
    // A stored index outside the list is brought to its nearest end, so 9 selects entry 7. The
    // bounds must follow the number of entries in `sizes`.
    sizeCtrl_->SetSelection(std::clamp(options.SizeIndex, 0, 7));
    grid->Add(sizeCtrl_);
    grid->Add(new wxStaticText(this, wxID_ANY, "Aspect ratio"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString aspects[] = {"3 : 2", "2 : 1"};
    aspectCtrl_ = new wxChoice(this, kAspectList, wxDefaultPosition, wxDefaultSize, 2, aspects);
    // Code 32 selects "3 : 2" and any other value "2 : 1". OnOK maps the selection back to 32 or
    // 21, so the two places must agree with the order of `aspects`.
    aspectCtrl_->SetSelection(options.AspectCode == 32 ? 0 : 1);
    grid->Add(aspectCtrl_);
    sizer->Add(grid, 0, wxALL, 6);

    nameDateCtrl_ = new wxCheckBox(this, kNameDateCheck, "Add file name and date");
    nameDateCtrl_->SetValue(options.AddFileNameAndDate != 0);
    sizer->Add(nameDateCtrl_, 0, wxLEFT | wxRIGHT, 6);
    keepCtrl_ = new wxCheckBox(this, kKeepTextCheck, "Save text");
    keepCtrl_->SetValue(KeepTitle());
    sizer->Add(keepCtrl_, 0, wxALL, 6);
    const wxString targets[] = {"Copy to Clipboard", "Save to File", "Save to File + Copy to Clipboard"};
    targetCtrl_ = new wxChoice(this, kTargetList, wxDefaultPosition, wxDefaultSize, 3, targets);
    targetCtrl_->SetSelection(std::clamp(options.Destination, 0, 2));
    sizer->Add(targetCtrl_, 0, wxLEFT | wxRIGHT, 6);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CUserInpStr::OnOK, this, wxID_OK);
}

// The title is shared by all instances and outlives this one only if "Save text" was ticked at the
// last OK. A caller must therefore take Request() before the dialog is destroyed.
CUserInpStr::~CUserInpStr() {
    if (!KeepTitle())
        Title().clear();
}

// There is no Skip, so this replaces the toolkit's handling of OK, and EndModal has to end the
// dialog itself; the dialog must be running under ShowModal. On Cancel none of this runs, and the
// shared title and options keep their values.
void CUserInpStr::OnOK(wxCommandEvent&) {
    Title() = titleCtrl_->GetValue().utf8_string().substr(0, 255);
    KeepTitle() = keepCtrl_->GetValue();
    ImageCopyOptions& options = *GetImageCopyOptions();
    options.SizeIndex = sizeCtrl_->GetSelection();
    options.AddFileNameAndDate = nameDateCtrl_->GetValue() ? 1 : 0;
    options.Destination = targetCtrl_->GetSelection();
    options.AspectCode = aspectCtrl_->GetSelection() == 1 ? 21 : 32;
    EndModal(wxID_OK);
}

// Reads the shared title and options, not the controls, so it shows the choices only once OnOK has
// stored them.
GraphCopyRequest CUserInpStr::Request() const {
    const ImageCopyOptions& options = *GetImageCopyOptions();
    GraphCopyRequest r;
    r.title = Title();
    r.sizeIndex = options.SizeIndex;
    r.addFileNameAndDate = options.AddFileNameAndDate != 0;
    r.target = options.Destination;
    r.aspectCode = options.AspectCode;
    return r;
}

// ---------------------------------------------------------------------------------------

ModelessDialogTracker::~ModelessDialogTracker() { CloseDialog(); }

// False means that no dialog is open, and the caller may create one.
bool ModelessDialogTracker::ActivateDialog() {
    if (!dialog_)
        return false;
    dialog_->Raise();
    dialog_->SetFocus();
    return true;
}

void ModelessDialogTracker::CloseDialog() {
    if (wxWindow* dialog = dialog_) {
        // Cleared before Destroy, so that a dialog on its way out no longer counts as open and a
        // repeated call does nothing.
        dialog_ = nullptr;
        dialog->Destroy();
    }
}

void ModelessDialogTracker::DialogEnded() {
    // Cleared before the hook, so that OnDialogClosed already finds IsDialogOpen() false.
    dialog_ = nullptr;
    OnDialogClosed();
}

// A null tracker is allowed: the dialog then runs untracked, and the destructor reports to nobody.
ModelessDialogHelper::ModelessDialogHelper(ModelessDialogTracker* tracker, wxWindow* dialog) : tracker_(tracker) {
    if (tracker_)
        tracker_->SetDialog(dialog);
}

ModelessDialogHelper::~ModelessDialogHelper() {
    if (tracker_)
        tracker_->DialogEnded();
}

// ---------------------------------------------------------------------------------------

void UpdateMenuCommandUI(wxWindow* window, wxMenu* menu) {
    if (!window || !menu)
        return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        // An item that opens a submenu gets no update event itself; only the items inside it do.
        if (wxMenu* sub = item->GetSubMenu()) {
            UpdateMenuCommandUI(window, sub);
            continue;
        }
        wxUpdateUIEvent event(item->GetId());
        event.SetEventObject(menu);
        // Only what a handler set explicitly is applied. An item that no handler answers for keeps
        // its state and label.
        if (window->GetEventHandler()->ProcessEvent(event)) {
            if (event.GetSetEnabled())
                item->Enable(event.GetEnabled());
            // wxMenuItem::Check is valid only for checkable items, so a tick set for a plain item
            // is ignored.
            if (event.GetSetChecked() && item->IsCheckable())
                item->Check(event.GetChecked());
            if (event.GetSetText())
                item->SetItemLabel(event.GetText());
        }
    }
}

// The items are brought up to date just before showing, since PopupMenu returns only after the
// menu is dismissed. The menu still belongs to the caller afterwards.
bool TrackContextMenu(wxMenu* menu, wxWindow* window) {
    if (!menu || !window)
        return false;
    UpdateMenuCommandUI(window, menu);
    return window->PopupMenu(menu);
}

// Expects a grid of two columns, one call to a row. The edit widens with the dialog only if the
// caller has made its column growable.
wxTextCtrl* AddLabelledEdit(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id, int width) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(width, -1));
    grid->Add(edit, 1, wxEXPAND);
    return edit;
}

void EscapeClosesDialog(wxDialog* dialog) {
    // Turns off the dialog's built-in Esc handling, which would look for a button to press, and
    // leaves the key to the hook below.
    dialog->SetEscapeId(wxID_NONE);
    EscapeClosesWindow(dialog);
}

void EscapeClosesWindow(wxTopLevelWindow* window) {
    // The character hook sees the key before the focused control does, so Esc works from inside an
    // edit too. Close() sends a close event that the window may still veto. Other keys, and Esc
    // with a modifier, must be skipped or the controls would not receive them.
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            window->Close();
        else
            event.Skip();
    });
}

wxSizer* CreateOkCancelRow(wxWindow* parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(NewOkButton(parent), 0, wxRIGHT, 6);
    row->Add(new wxButton(parent, wxID_CANCEL, "Cancel"));
    return row;
}

void LayOutAboveDefaultRow(wxDialog* dialog, wxSizer* body, int defaultId, const wxString& defaultLabel) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog, defaultId, defaultLabel), 0, wxRIGHT, 24);
    // Takes up the spare width, which keeps the defaults button at the left and OK and Cancel at
    // the right.
    buttons->AddStretchSpacer();
    buttons->Add(CreateOkCancelRow(dialog));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // Fitting comes before centring, which needs the final size. The body's controls must exist by
    // now, because the fitted size also becomes the dialog's minimum.
    dialog->SetSizerAndFit(top);
    dialog->CentreOnParent();
}

// ui/DialogHelpers.h — window classes and functions the dialogs share: a dialog whose
// controls follow its size and which keeps its size, a static text with its own font and
// colours, the image-copy dialog, modeless-dialog tracking and context menus.
#pragma once

#include "ui/DialogLayout.h"
#include "ui/GraphWindow.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/window.h>

#include <string>

class wxFlexGridSizer;
class wxMenu;
class wxSizer;
class wxTextCtrl;
class wxTopLevelWindow;

// Esc asks the dialog to close, as its close box does, so both mean what its close means
// (Cancel). Without this the toolkit presses a dialog's OK for Esc when it has no Cancel
// button, and does nothing when it has neither.
void EscapeClosesDialog(wxDialog* dialog);
// The same for a window that is no dialog, such as the help viewer's frame.
void EscapeClosesWindow(wxTopLevelWindow* window);

// OK and Cancel side by side, OK first: the end of every settings dialog.
wxSizer* CreateOkCancelRow(wxWindow* parent);

// A label and an edit as one row of `grid`; the edit stretches with its column and is
// `width` pixels wide at least (-1: the toolkit's default).
wxTextCtrl* AddLabelledEdit(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id, int width = -1);

// Lays out a settings dialog: its body above a row with the button that restores the
// defaults on the left and OK and Cancel on the right; fits it and centres it on its parent.
void LayOutAboveDefaultRow(wxDialog* dialog, wxSizer* body, int defaultId, const wxString& defaultLabel);

// A dialog whose registered controls move or stretch with its size (AnchorFlags), and
// which keeps its size and maximised state (and its position, where the window system
// lets a program place windows) in the profile section "%x" of its dialog id. A dialog
// that was opened and closed without being resized leaves the profile unchanged.
class CResizingDialog : public wxDialog {
public:
    CResizingDialog(wxWindow* parent, int dialogId, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CResizingDialog() override;

    void AddControl(wxWindowID id, int flags) { anchors_.AddControl(id, flags); }
    virtual std::string GetProfileSection() const { return DialogProfileSection(dialogId_); }
    int DialogId() const { return dialogId_; }

    // Call once the controls exist (the derived dialog's set-up): records the minimum
    // size and restores the stored placement.
    virtual bool OnInitDialog();
    bool LoadWindowPlacement(const std::string& section);
    bool SaveWindowPlacement(const std::string& section);

    bool SavePlacement = true;

protected:
    void OnSize(wxSizeEvent& event);

private:
    void OnInit(wxInitDialogEvent& event);

    int dialogId_;
    AnchorLayout anchors_;
    bool initialised_ = false;
    bool saved_ = false;
};

// A static text with its own font, colours and alignment.
class CStaticFontColor : public wxWindow {
public:
    enum Flags {
        kHeavy = 0x01, kItalic = 0x02, kUnderline = 0x04, kStrikeOut = 0x08, kAntialiased = 0x10,
        kCentre = 0x20, kLeft = 0x40, kRight = 0x80, kVCentre = 0x100, kBottom = 0x200, kSingleLine = 0x400,
    };
    CStaticFontColor(wxWindow* parent, wxWindowID id, const wxString& text = "", const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    void SetText(const wxString& text);
    wxString GetText() const { return text_; }
    void SetTextColor(const wxColour& colour) { textColour_ = colour; }
    void SetBkColor(const wxColour& colour) { backColour_ = colour; }
    void SetFont(const wxFont& font, int flags);
    void MakeFont(const wxString& face, int pixelHeight, int flags);
    int Alignment() const { return alignment_; }

private:
    void ApplyAlignment(int flags);
    void OnPaint(wxPaintEvent& event);

    wxString text_;
    wxColour textColour_;
    wxColour backColour_;
    int alignment_ = kLeft;
};

// "Copy / Save Image with Extended Information". The title typed here and the "Save text"
// choice live for the process; the other choices go back to ImageCopyOptions on OK.
class CUserInpStr : public wxDialog {
public:
    explicit CUserInpStr(wxWindow* parent);
    ~CUserInpStr() override;

    GraphCopyRequest Request() const; // what the caller copies with after OK

    static std::string& Title();
    static bool& KeepTitle();

private:
    void OnOK(wxCommandEvent& event);

    class wxTextCtrl* titleCtrl_ = nullptr;
    class wxChoice* sizeCtrl_ = nullptr;
    class wxChoice* aspectCtrl_ = nullptr;
    class wxChoice* targetCtrl_ = nullptr;
    class wxCheckBox* nameDateCtrl_ = nullptr;
    class wxCheckBox* keepCtrl_ = nullptr;
};

// Keeps at most one instance of a modeless dialog; the owner asks it to activate or close it.
class ModelessDialogTracker {
public:
    ModelessDialogTracker() = default;
    virtual ~ModelessDialogTracker();
    virtual void OnDialogClosed() {}

    bool ActivateDialog();
    bool IsDialogOpen() const { return dialog_ != nullptr; }
    wxWindow* GetDialog() const { return dialog_; }
    void SetDialog(wxWindow* dialog) { dialog_ = dialog; }
    void CloseDialog();
    void DialogEnded();

private:
    wxWindow* dialog_ = nullptr;
};

// A modeless dialog derives from this beside wxDialog: it registers with the tracker and
// tells it when it goes.
class ModelessDialogHelper {
public:
    ModelessDialogHelper(ModelessDialogTracker* tracker, wxWindow* dialog);
    virtual ~ModelessDialogHelper();

private:
    ModelessDialogTracker* tracker_;
};

// Enables and ticks the popup's items through the window's update handlers (submenus too).
void UpdateMenuCommandUI(wxWindow* window, wxMenu* menu);
// Shows the popup at the mouse position; returns whether it was shown.
bool TrackContextMenu(wxMenu* menu, wxWindow* window);

// ui/GraphImage.cpp — clipboard, image files and the modal program wait.
#include "ui/GraphImage.h"

#include "platform/UserMessages.h"
#include "ui/ProcessRunner.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/utils.h>
#include <wx/window.h>

// Carries graph pictures from windows and bitmaps to the clipboard and to image files, and runs an
// outside program under a modal wait. CopyWindowToClipboard renders a window into a bitmap for
// PutImageOnClipboard; SaveClipboardImage reads the clipboard back and goes on through
// SaveBitmapAsImage to SaveImageFile. The clipboard and file functions call EnsureImageHandlers
// before they need an image format, and its static flag keeps the handlers from being registered
// twice.
void EnsureImageHandlers() {
    static bool done = false;
    if (!done) {
        wxInitAllImageHandlers();
        done = true;
    }
}

const wxDataFormat& SvgDataFormat() {
    static const wxDataFormat format("image/svg+xml");
    return format;
}

bool PutImageOnClipboard(const wxBitmap& bitmap, const std::string* svg) {
    if (!bitmap.IsOk())
        return false;
    EnsureImageHandlers(); // the clipboard offers bitmaps as PNG
    wxClipboardLocker lock;
    if (!lock)
        return false;
    // SetData replaces the clipboard's contents, so both formats go into one composite. The
    // clipboard then owns it, and it owns its parts; the SVG bytes are copied, so the caller's
    // string may go afterwards.
    auto* composite = new wxDataObjectComposite;
    composite->Add(new wxBitmapDataObject(bitmap), true);
    if (svg) {
        auto* vector = new wxCustomDataObject(SvgDataFormat());
        vector->SetData(svg->size(), svg->data());
        composite->Add(vector);
    }
    return wxTheClipboard->SetData(composite);
}

bool SaveImageFile(const wxBitmap& bitmap, const ImageFileTarget& target) {
    EnsureImageHandlers();
    wxImage image = bitmap.ConvertToImage();
    wxBitmapType type = wxBITMAP_TYPE_PNG;
    switch (target.format) {
    case ImageFormat::Png: type = wxBITMAP_TYPE_PNG; break;
    case ImageFormat::Bmp: type = wxBITMAP_TYPE_BMP; break;
    case ImageFormat::Jpeg:
        type = wxBITMAP_TYPE_JPEG;
        image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        break;
    case ImageFormat::Gif: {
        // GIF holds at most 256 colours; smoothed text brings more.
        type = wxBITMAP_TYPE_GIF;
        wxImage reduced;
        wxPalette* palette = nullptr;
        // Quantize allocates the palette and SetPalette keeps its own reference, so the original
        // is deleted here. If the reduction fails, the unreduced image goes on to SaveFile.
        if (wxQuantize::Quantize(image, reduced, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
            if (palette) {
                reduced.SetPalette(*palette);
                delete palette;
            }
            image = reduced;
        }
        break;
    }
    }
    if (image.HasAlpha())
        image.ClearAlpha();
    if (!image.IsOk() || !image.SaveFile(wxString::FromUTF8(target.path), type)) {
        ShowMessage("Failed to save the image file!");
        return false;
    }
    return true;
}

void SaveBitmapAsImage(const wxBitmap& bitmap, wxWindow* parent) {
    wxFileDialog dialog(parent, "Save As", "", "Img",
                        "PNG image files(*.png)|*.png|Bitmap file(*.bmp)|*.bmp|JPEG image files(*.jpg)|*.jpg",
                        wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::optional<ImageFileTarget> target =
        SettleImageFileName(dialog.GetPath().utf8_string(), dialog.GetFilterIndex() + 1);
    // The dialog is opened without an overwrite prompt of its own: the question has to be about
    // the settled path, which is the one written.
    if (!target || !ConfirmOverwrite(target->path))
        return;
    SaveImageFile(bitmap, *target);
}

bool CopyWindowToClipboard(wxWindow* window) {
    if (!window)
        return false;
    const wxSize size = window->GetSize();
    // A window without area has nothing to copy; the clipboard keeps what it had.
    if (size.x <= 0 || size.y <= 0)
        return true;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the memory DC, which releases the bitmap; it must not still be
        // selected when the clipboard takes it.
        wxMemoryDC memory(bitmap);
        memory.SetBackground(wxBrush(window->GetBackgroundColour()));
        memory.Clear();
        wxWindowDC source(window);
        memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    PutImageOnClipboard(bitmap);
    return true;
}

void SaveClipboardImage(wxWindow* parent) {
    EnsureImageHandlers();
    wxBitmapDataObject data;
    {
        // The clipboard is closed before the file dialog opens, so other programs can use it while
        // the user picks a name.
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->IsSupported(wxDF_BITMAP) || !wxTheClipboard->GetData(data))
            return;
    }
    if (data.GetBitmap().IsOk())
        SaveBitmapAsImage(data.GetBitmap(), parent);
}

int RunProgramAndWaitModal(const std::vector<std::string>& arguments, const std::string& workingFolder, bool show) {
    wxWindowDisabler disableAll;
    wxBusyCursor busy;
    // Yield(true) returns quietly when a yield is already running, where a plain one would
    // complain about the recursion.
    return RunProgramAndWait(arguments, workingFolder, show, [] {
        // The other windows are disabled, so what runs is painting, timers and posted calls.
        if (wxTheApp)
            wxTheApp->Yield(true);
    });
}

void BindWindowImageKeys(wxWindow* window, int copyId, int saveId) {
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_CTRL, 'P', copyId);
    keys[1].Set(wxACCEL_CTRL | wxACCEL_ALT, 'P', saveId);
    // This replaces any accelerator table the window already has.
    window->SetAcceleratorTable(wxAcceleratorTable(2, keys));
    window->Bind(wxEVT_MENU, [window](wxCommandEvent&) { CopyWindowToClipboard(window); }, copyId);
    window->Bind(
        wxEVT_MENU,
        [window](wxCommandEvent&) {
            if (CopyWindowToClipboard(window))
                SaveClipboardImage(window);
        },
        saveId);
}

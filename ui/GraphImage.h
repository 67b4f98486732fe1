// ui/GraphImage.h — graph images on the clipboard and in files, and running an outside
// program while the GUI keeps handling its events.
#pragma once

#include "ui/TextHelpers.h"

#include <wx/bitmap.h>
#include <wx/dataobj.h>

#include <string>
#include <vector>

class wxWindow;

void EnsureImageHandlers();
// The clipboard format of the vector copy.
const wxDataFormat& SvgDataFormat();

// Puts the bitmap, and the SVG document beside it when given, on the clipboard.
bool PutImageOnClipboard(const wxBitmap& bitmap, const std::string* svg = nullptr);

// Saves in the format the target names; shows "Failed to save the image file!" when that fails.
bool SaveImageFile(const wxBitmap& bitmap, const ImageFileTarget& target);
// Asks for a file name ("Img" to start with) and saves the bitmap as PNG, BMP, JPEG or GIF;
// an existing file is replaced only after a question.
void SaveBitmapAsImage(const wxBitmap& bitmap, wxWindow* parent = nullptr);

// The window's own image (rendered by the window, not grabbed from the screen) on the
// clipboard; false only without a window.
bool CopyWindowToClipboard(wxWindow* window);
// Saves the bitmap on the clipboard, if there is one.
void SaveClipboardImage(wxWindow* parent = nullptr);
// Ctrl+P copies the window's image to the clipboard and Ctrl+Alt+P also saves it, through
// the commands `copyId` and `saveId`, which no menu needs to show.
void BindWindowImageKeys(wxWindow* window, int copyId, int saveId);

// RunProgramAndWait as a modal wait: the program's windows and the other windows of this
// program are disabled, events are still handled.
int RunProgramAndWaitModal(const std::vector<std::string>& arguments, const std::string& workingFolder, bool show);

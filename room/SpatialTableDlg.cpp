// room/SpatialTableDlg.cpp — the spatial-parameter table on a grid and its exports.
#include "room/SpatialTableDlg.h"

#include "platform/UserMessages.h"
#include "room/StiFileDialogs.h"
#include "ui/SaveFileDialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

namespace {

// Puts the results on a grid with two mode options and export buttons. The state lives in
// results_: the options set its Mode, ShowTable copies its table to the grid, and the exports read
// the table rather than the grid. CreateTableControls has to run before SelectMode, which uses the
// option pointers without a null test. After the table changes, ShowTable must be called for the
// grid to follow.
const wxColour kFixedBackground(192, 192, 192);

}  // namespace

CSpatialTableDlg::CSpatialTableDlg(wxWindow* parent, int dialogId, const wxString& title)
    : wxDialog(parent, dialogId, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {}

wxSizer* CSpatialTableDlg::CreateTableControls(const wxString& iaccText, const wxString& lfText, wxWindow* estimate) {
    // wxRB_GROUP opens a new group and the next radio button joins it, so the creation order of
    // these two matters.
    iaccOption_ = new wxRadioButton(this, IDC_SPATIAL_IACC, iaccText, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    lfOption_ = new wxRadioButton(this, IDC_SPATIAL_LF, lfText);
    iaccOption_->SetValue(results_.Mode == 1);
    lfOption_->SetValue(results_.Mode != 1);
    iaccOption_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SelectMode(1); });
    lfOption_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SelectMode(0); });

    // The fixed row and column are ordinary cells in grey: the grid's own labels are hidden
    // so that the header texts belong to the table and can be read back like the values.
    grid_ = new wxGrid(this, IDC_SPATIAL_GRID, wxDefaultPosition, wxSize(720, 120));
    // After a failure the grid has no rows and the size handler is not bound; ShowTable sees the
    // wrong row count and returns.
    if (!grid_->CreateGrid(kSpatialTableRows, kSpatialTableColumns)) {
        ShowMessage("Memory allocation error!");
    } else {
        grid_->SetRowLabelSize(0);
        grid_->SetColLabelSize(0);
        grid_->EnableEditing(false);
        grid_->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
        grid_->SetDefaultCellFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
        for (int row = 0; row < kSpatialTableRows; ++row)
            for (int c = 0; c < kSpatialTableColumns; ++c)
                if (row == 0 || c == 0) {
                    grid_->SetCellBackgroundColour(row, c, kFixedBackground);
                    grid_->SetCellTextColour(row, c, *wxBLACK);
                }
        ShowTable();
        grid_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            // Skip lets the grid's own size handling run as well; without it the handler here
            // would swallow the event.
            event.Skip();
            SizeGridCells();
        });
    }

    auto* exports = new wxBoxSizer(wxHORIZONTAL);
    if (estimate)
        exports->Add(estimate, 0, wxRIGHT, 12);
    auto* copy = new wxButton(this, IDC_SPATIAL_COPY, "Copy");
    auto* csv = new wxButton(this, IDC_SPATIAL_SAVE_CSV, "Save (.csv)");
    auto* text = new wxButton(this, IDC_SPATIAL_SAVE_TEXT, "Save (ASCII)");
    exports->Add(copy, 0, wxRIGHT, 6);
    exports->Add(csv, 0, wxRIGHT, 6);
    exports->Add(text, 0);
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyTable(); });
    csv->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveCsv(); });
    text->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveText(); });

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(iaccOption_, 0, wxALL, 4);
    column->Add(lfOption_, 0, wxALL, 4);
    // The grid alone has a stretch factor, so it takes the extra height, and its size event then
    // spreads the cells over the new area.
    column->Add(grid_, 1, wxEXPAND | wxALL, 4);
    column->Add(exports, 0, wxALL, 4);
    return column;
}

void CSpatialTableDlg::SelectMode(int mode) {
    // Any value other than 1 becomes 0, so Mode holds one of the two values the options can show.
    results_.Mode = mode == 1 ? 1 : 0;
    // The buttons are set here for calls that do not come from a click. SetValue sends no radio
    // event, so this does not call SelectMode again.
    iaccOption_->SetValue(results_.Mode == 1);
    lfOption_->SetValue(results_.Mode != 1);
    // Comes last so that an override finds Mode and both buttons already changed.
    OnModeChanged();
}

void CSpatialTableDlg::ShowTable() {
    // Covers a call before the controls exist as well as a grid whose creation failed.
    if (!grid_ || grid_->GetNumberRows() != kSpatialTableRows)
        return;
    for (int row = 0; row < kSpatialTableRows; ++row)
        for (int c = 0; c < kSpatialTableColumns; ++c)
            grid_->SetCellValue(row, c, wxString::FromUTF8(results_.Table.cells[row][c]));
    grid_->ForceRefresh();
}

void CSpatialTableDlg::SizeGridCells() {
    if (grid_->GetNumberRows() != kSpatialTableRows)
        return;
    const wxSize client = grid_->GetClientSize();
    // A window not yet laid out can report an empty client area, which would give the cells no
    // usable size.
    if (client.x <= 0 || client.y <= 0)
        return;
    // Integer division: a client area of 720 by 120 gives rows of 30 and columns of 80 pixels. A
    // remainder, at most 3 pixels in height and 8 in width, stays unused.
    for (int row = 0; row < kSpatialTableRows; ++row)
        grid_->SetRowSize(row, client.y / kSpatialTableRows);
    for (int c = 0; c < kSpatialTableColumns; ++c)
        grid_->SetColSize(c, client.x / kSpatialTableColumns);
}

bool CSpatialTableDlg::CopyTable() {
    return CopyReportText(SpatialClipboardText(results_.Table, results_.ExportKind()));
}

bool CSpatialTableDlg::SaveTextTo(const std::string& path) {
    return WriteSpatialTextFile(path, results_.Table, results_.ExportKind());
}

bool CSpatialTableDlg::SaveCsvTo(const std::string& path) { return WriteSpatialCsvFile(path, results_.Table); }

std::string CSpatialTableDlg::AskSavePath(const char* extension, const char* filter) {
    // The suggested name follows the rows shown, not the option selected: IACC rows saved as text
    // suggest "IACC.txt" even after a switch to LF.
    return AskSaveFilePath(this, "Save As", SpatialFileName(results_.ExportKind(), extension), extension, filter);
}

void CSpatialTableDlg::SaveText() {
    const std::string path = AskSavePath("txt", "Txt Files (*.txt)|*.txt");
    if (!path.empty())
        SaveTextTo(path);
}

void CSpatialTableDlg::SaveCsv() {
    const std::string path = AskSavePath("csv", "Excel .CSV Files (*.csv)|*.csv");
    if (!path.empty())
        SaveCsvTo(path);
}

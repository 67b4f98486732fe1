// room/GridReportDlg.cpp — the room-parameter table on a wxGrid.
#include "room/GridReportDlg.h"

#include "core/SettingsRecords.h"
#include "platform/UserMessages.h"
#include "room/RevEstData.h"
#include "room/StiFileDialogs.h"
#include "ui/SaveFileDialog.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Shows the room parameters of one record in a read-only grid and exports the same texts to the
// clipboard or a file. The constructor builds table_ once; the grid and all exports read from it,
// so later changes to the record do not appear. FillGrid loads the cells, SizeCells fits them to
// the window at the start and after each resize, and WidenToTheTable enlarges the dialog for wide
// tables. The save buttons ask for a path and hand it to the matching SaveTxtTo or SaveCsvTo.
std::string AskSaveFile(wxWindow* parent, const char* name, const char* extension, const char* filter) {
    return AskSaveFilePath(parent, "Save As", name, extension, filter);
}

}  // namespace

CDlgGridReport::CDlgGridReport(wxWindow* parent, const CRevEstData* record)
    : wxDialog(parent, IDD_GRID_REPORT, "Grid Report", wxDefaultPosition, wxSize(900, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      record_(record) {
    // Without a record the table keeps zero rows and columns, and the dialog opens with an empty
    // grid and caption.
    if (record_)
        table_ = MakeGridReportTable(*record_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    resolution_ = new wxStaticText(this, wxID_ANY, record_ ? GridReportResolutionCaption(*record_) : std::string());
    top->Add(resolution_, 0, wxALL, 6);
    grid_ = new wxGrid(this, IDC_GRID_REPORT_GRID, wxDefaultPosition, wxSize(880, 330));
    // Made smaller, the table scrolls; the caption and the buttons stay whole.
    grid_->SetMinSize(wxSize(240, 120));
    top->Add(grid_, 1, wxLEFT | wxRIGHT | wxEXPAND, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_GRID_REPORT_COPY, "Copy"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_GRID_REPORT_SAVE_TXT, "Save (ASCII)"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_GRID_REPORT_SAVE_CSV, "Save (.csv)"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this));
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizer(top);
    SetMinSize(top->ComputeFittingWindowSize(this));
    Layout();

    if (record_)
        SetTitle(wxString::FromUTF8("Room Acoustical Parameters (" + record_->name + ")"));
    // The order matters: WidenToTheTable adds up the column widths that FillGrid has set through
    // SizeCells.
    FillGrid();
    WidenToTheTable();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, IDC_GRID_REPORT_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveTxt(); }, IDC_GRID_REPORT_SAVE_TXT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveCsv(); }, IDC_GRID_REPORT_SAVE_CSV);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // Skip lets the dialog lay out its children for the new size. The cells are sized by
        // CallAfter once that is done, as SizeCells reads the grid's client size.
        e.Skip();
        CallAfter([this] { SizeCells(); });
    });
}

void CDlgGridReport::FillGrid() {
    grid_->CreateGrid(std::max(table_.rows, 0), std::max(table_.columns, 0));
    // The grid's own labels are hidden because row 0 and column 0 of the table already hold the
    // headers, which are painted grey below.
    grid_->SetRowLabelSize(0);
    grid_->SetColLabelSize(0);
    grid_->EnableEditing(false);
    grid_->DisableDragGridSize();
    for (int row = 0; row < table_.rows; ++row)
        for (int column = 0; column < table_.columns; ++column) {
            grid_->SetCellValue(row, column, wxString::FromUTF8(table_.Cell(row, column)));
            grid_->SetCellAlignment(row, column, wxALIGN_RIGHT, wxALIGN_CENTRE);
            grid_->SetCellFitMode(row, column, wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
            if (row == 0 || column == 0) {
                grid_->SetCellBackgroundColour(row, column, wxColour(192, 192, 192));
                grid_->SetCellTextColour(row, column, *wxBLACK);
            }
        }
    // The headers stay in view while the rest scrolls; a table of one row or column would have
    // nothing left to scroll.
    if (table_.rows > 1 && table_.columns > 1)
        grid_->FreezeTo(1, 1);
    SizeCells();
}

void CDlgGridReport::SizeCells() {
    if (table_.rows == 0 || table_.columns == 0)
        return;
    const wxSize client = grid_->GetClientSize();
    const int fontHeight = grid_->GetDefaultCellFont().GetPixelSize().y;
    // Rows share the height but never get lower than the text plus 4 pixels. With 13 rows, 330
    // pixels give 25 each; 130 pixels would give 10, so the text height wins and the grid scrolls.
    const int height = std::max(client.y / table_.rows, std::max(fontHeight, grid_->GetCharHeight()) + 4);
    for (int row = 0; row < table_.rows; ++row)
        grid_->SetRowSize(row, height);
    // Up to 10 columns share the width evenly, 97 pixels each for 9 columns in 880. More than that
    // are sized to their texts, and false keeps those widths from becoming the columns' minimum.
    if (table_.columns > 10)
        grid_->AutoSizeColumns(false);
    else
        for (int column = 0; column < table_.columns; ++column)
            grid_->SetColSize(column, std::max(client.x / table_.columns, 10));
    grid_->ForceRefresh();
}

void CDlgGridReport::WidenToTheTable() {
    // Columns sized to their texts (the third-octave table) may need more than the dialog's
    // width: it opens wide enough for all of them where the screen has the room, and the grid
    // scrolls to the rest where it has not.
    if (table_.columns <= 10)
        return;
    int columns = grid_->GetRowLabelSize();
    for (int column = 0; column < table_.columns; ++column)
        columns += grid_->GetColSize(column);
    // Only the shortfall is added, so borders and margins stay as they are: a dialog of 900 with a
    // grid client of 864 and columns of 1200 wants 1236. The screen's usable width caps the
    // result.
    const int wanted = GetSize().x + columns - grid_->GetClientSize().x;
    const int room = wxDisplay(this).GetClientArea().GetWidth();
    if (wanted > GetSize().x)
        SetSize(std::min(wanted, room), GetSize().y);
}

void CDlgGridReport::OnCopy() { CopyReportText(GridReportClipboardText(table_)); }

void CDlgGridReport::OnSaveTxt() {
    const std::string path = AskSaveFile(this, "roomparm.txt", "txt", "Txt Files (*.txt)|*.txt");
    // An empty path means that no file was chosen, so nothing is written and no message appears.
    if (!path.empty())
        SaveTxtTo(path);
}

void CDlgGridReport::OnSaveCsv() {
    const std::string path = AskSaveFile(this, "roomparm.csv", "csv", "Excel .CSV Files (*.csv)|*.csv");
    if (!path.empty())
        SaveCsvTo(path);
}

// The failure is both shown to the user and returned, so a caller need not report it again.
bool CDlgGridReport::SaveTxtTo(const std::string& path) {
    if (WriteGridReportText(path, table_))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

bool CDlgGridReport::SaveCsvTo(const std::string& path) {
    // The separator is asked for at each save and decides between the comma and semicolon forms of
    // the file.
    if (WriteGridReportCsv(path, table_, GetDecimalSeparatorChar()))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

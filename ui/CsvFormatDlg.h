// ui/CsvFormatDlg.h — the CSV format dialog (246 in Kelvo): the CSV decimal separator and, in
// the program that loads impulse responses, where a loaded record puts cursor and marker.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxRadioButton;

// Control ids of the dialog.
enum CsvFormatControl : int {
    IDC_CSV_SEPARATOR = 1149,
    IDC_CURSOR_POLICY = 1529, // first of four radio buttons, 1529 .. 1532
};

// The dialog's resource number, caption and the text above the separator choice: each
// program's dialog is its own resource with its own words.
struct CsvFormatTexts {
    int dialogId;
    const char* caption;
    const char* separatorText;
};

// Where a program keeps what the dialog edits. Each program has its own separator setting;
// only a program that loads impulse responses has the cursor placement choice.
class CsvFormatRecords {
public:
    virtual ~CsvFormatRecords() = default;
    virtual CsvFormatTexts Texts() const {
        return {246, "File loading and CSV export setup", "Set CSV (Excel) file decimal separator character"};
    }
    virtual int DecimalSeparator() const = 0; // '.' or ','
    virtual void SetDecimalSeparator(int character) = 0;
    virtual bool HasCursorPolicy() const { return false; }
    virtual int CursorPolicy() const { return 0; }
    virtual void SetCursorPolicy(int) {}
};

// The application core's settings: both choices.
CsvFormatRecords& CoreCsvFormatRecords();

// A program whose only choice here is its separator, behind its own getter and setter.
class SeparatorCsvFormatRecords : public CsvFormatRecords {
public:
    SeparatorCsvFormatRecords(int (*get)(), void (*set)(int), CsvFormatTexts texts)
        : get_(get), set_(set), texts_(texts) {}
    CsvFormatTexts Texts() const override { return texts_; }
    int DecimalSeparator() const override { return get_(); }
    void SetDecimalSeparator(int character) override { set_(character); }

private:
    int (*get_)();
    void (*set_)(int);
    CsvFormatTexts texts_;
};

class CCSVformat : public wxDialog {
public:
    // Takes the settings of `records`; OK stores them, Cancel leaves them.
    explicit CCSVformat(wxWindow* parent, CsvFormatRecords& records = CoreCsvFormatRecords());

    int SeparatorIndex = 0; // 0 '.', 1 ','
    int CursorPolicy = 0;   // the OnLoadCursorPosFlag values 0 .. 3

    wxChoice* SeparatorChoice() const { return separator_; }
    void OnOK(wxCommandEvent& event);

private:
    CsvFormatRecords& records_;
    wxChoice* separator_ = nullptr;
    wxRadioButton* policy_[4] = {};
};

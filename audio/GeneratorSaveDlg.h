// audio/GeneratorSaveDlg.h — "Save generator signal": one of the generator's signals, for
// a chosen duration, rate, level, sample format and channel layout, into a WAV file.
#pragma once

#include "audio/GeneratorSaveDlgModel.h"

#include <functional>
#include <string>

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CDlgGenSave : public wxDialog {
public:
    enum : int { kDialogId = 250, ID_TEMPORARY_SETUP = 1418, ID_SAVE_WAV = 1419 };
    explicit CDlgGenSave(wxWindow* parent);

    GeneratorSettings Record;  // the dialog's copy of the generator settings
    double SineFrequency;      // taken from the copy when the dialog is built
    GenSaveChoice Choice;

    // Where the file goes; by default the save dialog ("sig.wav"); empty cancels.
    std::function<std::string()> AskFileName;

    void UpdateInfoText();
    void OnSelectType();
    void OnSelectChannels();
    void OnLevelSpin(int delta);  // < 0 raises the level by 1 dB
    void OnTemporarySetup();
    // Reads the controls, checks and renders; true when a file was written.
    bool OnSaveWav();

private:
    bool ReadControls();
    void ShowMembers();

    wxChoice* type_ = nullptr;
    wxChoice* channels_ = nullptr;
    wxCheckBox* boxes_[6] = {};
    wxChoice* format_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxTextCtrl* level_ = nullptr;
    wxTextCtrl* minutes_ = nullptr;
    wxStaticText* info_ = nullptr;
};

void OpenGenSaveDlg(wxWindow* parent);

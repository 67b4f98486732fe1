// room/StiOctSplDlg.cpp — the speech and noise octave-level meter.
#include "room/StiOctSplDlg.h"

#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/GeneratorSettings.h"
#include "dsp/Random.h"
#include "platform/UserMessages.h"
#include "room/StiOctSplView.h"
#include "room/StiWindowHelpers.h"
#include "core/GraphColors.h"
#include "ui/GraphImage.h"
#include "ui/DialogHelpers.h"
#include "ui/EditChecks.h"
#include "ui/SaveFileName.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

namespace {

// Builds the octave level meter's window and drives its measurements. RecordReset reads the
// controls into meter_, starts the looped speech noise if wanted, configures the engine and starts
// the input; OnMeterBlock then stores each block's levels in meter_.data and refreshes the texts
// and the graph. The view points at that same record, so files, import, export and the hand-over
// to the STI corrections share one set of levels. Speech and noise come from separate runs, chosen
// by generateSpeech, and Ok accepts the result only when both are there.
constexpr int kMenuButtons = 30311;  // ids of the menu buttons, which no command names
// Passed both to the generator and to the playing loop, so the loop spans exactly what was
// generated: 131072 points, about 2.73 s a pass at 48000 Hz.
constexpr int kGeneratorLength = 0x20000;

// The fixed size and centring keep the layout still while the number changes; "0 dBA" stands until
// ShowLevels has a valid level to put there.
CStaticFontColor* LevelText(wxWindow* parent, wxWindowID id) {
    auto* text = new CStaticFontColor(parent, id, "0 dBA", wxDefaultPosition, wxSize(170, 28));
    text->SetFont(wxFont(wxFontInfo(14).Bold().FaceName("Arial")), CStaticFontColor::kCentre | CStaticFontColor::kVCentre);
    return text;
}

}  // namespace

// The base class gets the engine's address before meter_ is constructed, so its constructor may
// keep the pointer but must not use the engine yet.
CStiOctSplDlg::CStiOctSplDlg(wxWindow* parent, bool hasParent)
    : CMeterDlgBase(parent, IDD_STI_OCT_SPL, "Octave SPL (Untitled.osn)", &meter_.engine), hasParent_(hasParent) {
    const StiOctSplSettings& settings = *GetStiOctSplSettings();
    meter_.data.signalIncludesNoise = settings.UseSpeechLevel ? 1 : 0;
    // Only two rates are offered, so a stored rate other than 44100 becomes 48000; 96000, for
    // example, starts the meter at 48000.
    meter_.rate = settings.SampleRate == 44100 ? 44100 : 48000;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }},
                                  {"&Setup", [this] { return CreateSetupMenu(); }}}),
             0, wxALL, 4);
    auto* main = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    view_ = new CStiOctSplView(this, IDC_SOS_GRAPH);
    view_->SetMinSize(wxSize(520, 340));
    left->Add(view_, 1, wxEXPAND);
    wxBoxSizer* graphRow = NewGraphControlRow(
        IDC_SOS_TOP_SPIN, IDC_SOS_RANGE_SPIN, [this](int step) { view_->StepTop(step); },
        [this](int step) { view_->StepRange(step); },
        {{IDC_SOS_FIT, "Fit"}, {IDC_SOS_SET, "Set"}, {IDC_SOS_BW, "B/W"}, {IDC_SOS_COPY, "Copy"}});
    thickGrid_ = new wxCheckBox(this, IDC_SOS_THICK_GRID, "Thick grid");
    graphRow->Insert(6, thickGrid_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);  // between Set and B/W
    left->Add(graphRow, 0, wxTOP, 4);
    main->Add(left, 1, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    rate_ = new wxChoice(this, IDC_SOS_RATE);
    // The order must match StiOctSplMeter::RateOfIndex, which takes index 0 as 44100 and any other
    // as 48000.
    rate_->Append("44100");
    rate_->Append("48000");
    AddSetupRow(right, this, "Sampling rate (Hz)", rate_);
    intgTime_ = new wxTextCtrl(this, IDC_SOS_INTG_TIME, "15", wxDefaultPosition, wxSize(70, -1));
    AddSetupRow(right, this, "Integr. time (s)", intgTime_);
    speechType_ = new wxChoice(this, IDC_SOS_SPEECH_TYPE);
    // The position in this list is the SpeechType number that goes to the generator and into the
    // settings, so new types belong at the end.
    for (const char* type : {"Male[2011]", "Female[2011]", "Male[2020]"}) speechType_->Append(type);
    AddSetupRow(right, this, "Speech type", speechType_);
    volume_ = new wxChoice(this, IDC_SOS_VOLUME);
    // Entry n reads -n dB, so the index is the attenuation itself; StartSpeechNoise relies on this
    // and only negates the selection.
    for (int db = 0; db >= -20; --db) volume_->Append(wxString::Format("%d", db));
    AddSetupRow(right, this, "Output volume (dB)", volume_);
    generate_ = new wxCheckBox(this, IDC_SOS_GENERATE, "Generate speech noise");
    right->Add(generate_, 0, wxBOTTOM, 4);
    speechPlusNoise_ = new wxCheckBox(this, IDC_SOS_SPEECH_PLUS_NOISE, "Treat signal as speech + noise");
    right->Add(speechPlusNoise_, 0, wxBOTTOM, 6);
    auto* signalBox = new wxStaticBoxSizer(wxVERTICAL, this, "Signal(+noise) A-weighted SPL ");
    signalGroup_ = signalBox->GetStaticBox();
    signalGroup_->SetId(IDC_SOS_SIGNAL_GROUP);
    // The text is a child of the static box, not of the dialog, as wxWidgets advises for controls
    // inside a wxStaticBoxSizer.
    signalText_ = LevelText(signalGroup_, IDC_SOS_SIGNAL_LEVEL);
    signalBox->Add(signalText_, 0, wxEXPAND | wxALL, 2);
    right->Add(signalBox, 0, wxEXPAND | wxBOTTOM, 4);
    auto* noiseBox = new wxStaticBoxSizer(wxVERTICAL, this, "Noise A-weighted SPL");
    noiseText_ = LevelText(noiseBox->GetStaticBox(), IDC_SOS_NOISE_LEVEL);
    noiseBox->Add(noiseText_, 0, wxEXPAND | wxALL, 2);
    right->Add(noiseBox, 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(NewPeakRow(IDC_SOS_PEAK), 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_SOS_RECORD, "Record/Reset"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_SOS_STOP, "Stop"), 0, wxRIGHT, 4);
    buttons->Add(NewOkButton(this, hasParent ? "Apply to STI" : "OK"));
    right->Add(buttons, 0, wxTOP, 4);
    main->Add(right, 0, wxALL, 6);
    top->Add(main, 1, wxEXPAND);
    SetSizerAndFit(top);

    // StoreBlockLevels looks at generateSpeech for each block, so switching it during a run would
    // send the rest of the run to the other level's arrays. The rate and the integration time
    // reach the engine only when a run starts.
    LockWhileRunning({IDC_SOS_RATE, IDC_SOS_INTG_TIME, IDC_SOS_GENERATE, IDC_SOS_SPEECH_PLUS_NOISE, ID_SOS_CALIBRATE,
                      ID_SOS_AUDIO_DEVICES});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordReset(); }, IDC_SOS_RECORD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, IDC_SOS_STOP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    // The event is not skipped, so the default handler does not destroy the window; Cancel ends
    // the modal loop or hides it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    EscapeClosesDialog(this);  // not OK, which the toolkit would press for Esc
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetSignalIncludesNoise(speechPlusNoise_->GetValue()); },
         IDC_SOS_SPEECH_PLUS_NOISE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { meter_.generateSpeech = generate_->GetValue(); }, IDC_SOS_GENERATE);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleThickGrid(); }, IDC_SOS_THICK_GRID);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ToggleThickGrid(); }, ID_SOS_THICK_GRID);
    // The menu tick is read from the setting that ToggleThickGrid flips, so it agrees with the
    // check box whichever of the two was used.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(GetStiOctSplSettings()->MeterValue != 0); }, ID_SOS_THICK_GRID);
    BindButtonAndMenu(IDC_SOS_BW, ID_SOS_BW, [this] { view_->ToggleBw(); });
    BindButtonAndMenu(IDC_SOS_COPY, ID_SOS_COPY, [this] { CopyGraph(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->Fit(); }, IDC_SOS_FIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CStiOctSplViewParamsDlg params(this, view_);
        params.ShowModal();
        view_->Redraw();
    }, IDC_SOS_SET);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        const std::string path = AskFile(false, "*.osn", "Octave signal and noise files(*.osn)|*.osn", "osn");
        if (!path.empty())
            OpenFile(path);
    }, ID_SOS_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Proposes only the part after the last slash: "/data/hall.osn" gives "hall.osn", and a
        // name without a slash is taken whole.
        const std::size_t slash = meter_.data.fileName.find_last_of('/');
        const std::string name = slash == std::string::npos ? meter_.data.fileName : meter_.data.fileName.substr(slash + 1);
        const std::string path = AskFile(true, name.c_str(), "Octave signal and noise files(*.osn)|*.osn", "osn");
        if (!path.empty())
            SaveFile(path);
    }, ID_SOS_SAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!meter_.BothRecorded()) {
            ShowMessage(kStiMeterMissingLevelsMessage);
            return;
        }
        const std::string path = AskFile(true, "oct-Ls-Ln.txt", "Octave SPL data (*.txt)|*.txt", "txt");
        if (!path.empty())
            ExportText(path);
    }, ID_SOS_EXPORT_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Measuring stops before the import, because ImportNoise turns generateSpeech on and a
        // noise run still going would store its next blocks as signal.
        StopMeter();
        ReadControls();
        GetStiOctSplSettings()->UseSpeechLevel = meter_.data.signalIncludesNoise;
        const std::string path = AskFile(false, "*.txt", "10 octave Noise SPL text files (*.txt)|*.txt", "txt");
        if (!path.empty())
            ImportNoise(path);
    }, ID_SOS_IMPORT_NOISE);
    BindDeviceCommands(ID_SOS_AUDIO_DEVICES, ID_SOS_CALIBRATE);
    BindWindowImageKeys(this, ID_SOS_COPY_WINDOW, ID_SOS_SAVE_WINDOW);

    // Initialisation.
    thickGrid_->SetValue(settings.MeterValue != 0);
    view_->ApplyColors();
    // The view keeps a pointer to the meter's own record, so new levels need a Redraw but no
    // second Attach.
    view_->Attach(&meter_.data);
    rate_->SetSelection(meter_.rate == 44100 ? 0 : 1);
    intgTime_->ChangeValue("15");
    speechType_->SetSelection(std::clamp(settings.SpeechType, 0, 2));
    // Turns the stored volume into a list index: -6 dB gives 6, -30 is held to the last entry, 20,
    // and a positive volume to 0.
    volume_->SetSelection(std::clamp(int(-GetPirMeasurementSettings()->OutVolume), 0, 20));
    generate_->SetValue(meter_.generateSpeech);
    speechPlusNoise_->SetValue(meter_.data.signalIncludesNoise != 0);
    UpdateSignalGroup();
    UpdateTitle();
}

CStiOctSplDlg::~CStiOctSplDlg() {
    if (Running())
        SoundCloseOutputIfOpen();
}

wxMenu* CStiOctSplDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_SOS_OPEN, "&Open");
    menu->Append(ID_SOS_SAVE, "&Save");
    menu->Append(ID_SOS_EXPORT_TEXT, "Export &ASCII");
    menu->Append(ID_SOS_IMPORT_NOISE, "&Import noise SPL ");
    return menu;
}

wxMenu* CStiOctSplDlg::CreateEditMenu() { return NewEditMenu(ID_SOS_COPY, ID_SOS_BW, {{ID_SOS_THICK_GRID, "&Thick grid"}}); }

wxMenu* CStiOctSplDlg::CreateSetupMenu() { return NewDeviceMenu(ID_SOS_AUDIO_DEVICES, ID_SOS_CALIBRATE); }

// Copies the controls into the meter. It changes the rate and generateSpeech, which a running
// measurement uses, so callers stop the meter first or are about to restart it.
void CStiOctSplDlg::ReadControls() {
    meter_.rate = StiOctSplMeter::RateOfIndex(rate_->GetSelection());
    double seconds = meter_.intgTime;
    std::string message;
    // An entry that is no number or lies outside 1 to 100 raises no message here: the last good
    // time stays and is written back, so typing 250 over 15 shows 15 again.
    if (ReadNumberEdit(intgTime_->GetValue().utf8_string(), 1, 100, &seconds, &message))
        meter_.intgTime = seconds;
    else
        intgTime_->ChangeValue(wxString::Format("%g", meter_.intgTime));
    meter_.generateSpeech = generate_->GetValue();
    meter_.data.signalIncludesNoise = speechPlusNoise_->GetValue() ? 1 : 0;
}

// With `all` false only the speech plus noise flag is kept; with true the rate, the integration
// time and the speech type are kept as well.
void CStiOctSplDlg::StoreSettings(bool all) {
    StiOctSplSettings* s = GetStiOctSplSettings();
    s->UseSpeechLevel = meter_.data.signalIncludesNoise;
    if (!all)
        return;
    s->SampleRate = meter_.rate;
    s->IntegrationTime = float(meter_.intgTime);
    s->SpeechType = std::max(speechType_->GetSelection(), 0);
}

// Fills the shared generator settings, generates the noise for the chosen speech type and plays it
// as a two-channel loop. Returns false when either the generation or the start of playback fails.
bool CStiOctSplDlg::StartSpeechNoise() {
    GeneratorSettings* g = GetGeneratorSettings();
    g->NumChannels = 2;
    g->SampleRate = meter_.rate;
    g->SequenceLength = kGeneratorLength;
    g->BytesPerSample = Device().PcmFormat;
    g->SpectrumGenType = 5;
    g->SpeechType = std::max(speechType_->GetSelection(), 0);
    // The loop plays straight from the buffer: it stops before the buffer is rewritten.
    SoundCloseOutputIfOpen();
    // The generator's own output buffer is used if there is one, otherwise the excitation buffer.
    // The same pointer is filled and then played, so the buffer must outlast the loop.
    float* out = g->OutputBuffer ? g->OutputBuffer : GetExcitationBuffer();
    const PirMeasurementSettings* pir = GetPirMeasurementSettings();
    // Index 6 gives -6 dB. No selection is -1, which the max turns into 0 dB.
    SetGenAmplitude(pir->OutScale, -float(std::max(volume_->GetSelection(), 0)));
    if (!GenerateSpeechPn(kGeneratorLength, out, meter_.rate, g->SpeechType, GetGeneratorWorkBuffer()))
        return false;
    return SoundPlayLoop(2, Device().PcmFormat, out, kGeneratorLength, meter_.rate) == 1;
}

// Starts a measurement, or starts it afresh if one is running. The order matters: controls,
// closing the old streams, noise, engine, then input.
void CStiOctSplDlg::RecordReset() {
    ReadControls();
    GetStiOctSplSettings()->UseSpeechLevel = meter_.data.signalIncludesNoise;
    if (SoundIsOutputOpen()) {
        SoundCloseInputIfOpen();
        wxMilliSleep(50);
    }
    if (SoundIsInputOpen()) {
        SoundCloseInput();
        wxMilliSleep(50);
    }
    // The noise starts before the input, so that the averaging does not begin with a stretch
    // recorded before playback was requested.
    if (meter_.generateSpeech)
        StartSpeechNoise();
    meter_.Start(meter_.rate);
    GetStiOctSplSettings()->IntegrationTime = float(meter_.intgTime);
    // If the input cannot start, the noise loop started above has to be stopped, or it would play
    // on with nothing measuring it.
    if (!StartMeter(meter_.EngineConfig())) {
        SoundCloseOutputIfOpen();
        return;
    }
    blockCount_ = 0;
    meter_.data.intgTime = meter_.intgTime;
}

void CStiOctSplDlg::OnMeterBlock(bool shortRead) {
    // A short read is only reported; the block's levels are still stored and shown.
    if (shortRead)
        ShowMessage("Bad samples have beed readed!");
    // Any microphone channel other than 0 counts as channel 1 when the calibration offset is
    // looked up.
    const int channel = Device().MicChannel == 0 ? 0 : 1;
    meter_.StoreBlockLevels(MeterCalibrationOffset(Device(), channel, MeterLevelUnit::Spl));
    ShowLevels();
    ++blockCount_;
    // The texts change with every block, the graph with blocks 1, 3, 5 and so on; as RecordReset
    // zeroes the count, the first block of a run is drawn at once.
    if (blockCount_ % 2 == 1)
        view_->Redraw();  // five times a second
}

void CStiOctSplDlg::ShowLevels() {
    if (meter_.data.noiseValid)
        noiseText_->SetText(wxString::FromUTF8(StiOctSplMeter::LevelText(meter_.data.noiseLevelA)));
    if (meter_.data.signalValid)
        signalText_->SetText(wxString::FromUTF8(StiOctSplMeter::LevelText(meter_.data.signalLevelA)));
}

void CStiOctSplDlg::OnIdle() { view_->Redraw(); }

void CStiOctSplDlg::BeforeDeviceDialog() {
    StopMeter();
    GetStiOctSplSettings()->UseSpeechLevel = meter_.data.signalIncludesNoise;
}

// The meter stops before the controls are read, so no block is stored under a rate or a signal
// choice that its run did not start with.
void CStiOctSplDlg::Stop() {
    StopMeter();
    ReadControls();
    GetStiOctSplSettings()->UseSpeechLevel = meter_.data.signalIncludesNoise;
}

void CStiOctSplDlg::Ok() {
    StopMeter();
    ReadControls();
    // The settings are kept even when the levels are then found missing and the window stays open.
    StoreSettings(true);
    if (!meter_.BothRecorded()) {
        // The window stays open with what it has measured.
        ShowMessage(kStiMeterMissingLevelsMessage);
        return;
    }
    if (hasParent_)
        meter_.HandOverToSti();
    // A modeless window is only hidden, so the object and its levels live on for the next showing.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Leaves without handing levels over, yet keeps the speech plus noise flag, the rate and the
// integration time. The speech type is stored by Ok alone.
void CStiOctSplDlg::Cancel() {
    StopMeter();
    ReadControls();
    GetStiOctSplSettings()->UseSpeechLevel = meter_.data.signalIncludesNoise;
    GetStiOctSplSettings()->SampleRate = meter_.rate;
    GetStiOctSplSettings()->IntegrationTime = float(meter_.intgTime);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

bool CStiOctSplDlg::OpenFile(const std::string& path) {
    if (!meter_.data.Load(path))
        return false;
    UpdateTitle();
    ShowLevels();
    // Attaching again is needed although the pointer is the same: the graph model takes a copy of
    // the band frequencies in Attach, and a Redraw would not renew it.
    view_->Attach(&meter_.data);
    speechPlusNoise_->SetValue(meter_.data.signalIncludesNoise != 0);
    UpdateSignalGroup();
    return true;
}

bool CStiOctSplDlg::SaveFile(const std::string& path) {
    const std::string name = SavedFileName(path, "osn", "");
    if (!meter_.data.Save(name))
        return false;
    UpdateTitle();
    return true;
}

bool CStiOctSplDlg::ImportNoise(const std::string& path) {
    if (!meter_.ImportNoise(path))
        return false;
    view_->Redraw();
    noiseText_->SetText(wxString::FromUTF8(StiOctSplMeter::LevelText(meter_.data.noiseLevelA)));
    // The import has set generateSpeech in the meter. The box must follow, or the next
    // ReadControls would copy its old state back and the next run could overwrite the imported
    // noise.
    generate_->SetValue(true);
    return true;
}

bool CStiOctSplDlg::ExportText(const std::string& path) { return view_->ExportText(path); }

// Sets both the box and the meter, because wxCheckBox::SetValue sends no event and the bound
// handler would not run.
void CStiOctSplDlg::SetGenerateSpeech(bool on) {
    generate_->SetValue(on);
    meter_.generateSpeech = on;
}

// Serves the box's own handler too; SetValue sends no event, so this does not call itself again.
// The group caption depends on the flag and is renewed last.
void CStiOctSplDlg::SetSignalIncludesNoise(bool on) {
    speechPlusNoise_->SetValue(on);
    meter_.data.signalIncludesNoise = on ? 1 : 0;
    UpdateSignalGroup();
}

void CStiOctSplDlg::ToggleThickGrid() {
    StiOctSplSettings* s = GetStiOctSplSettings();
    // MeterValue holds the thick grid flag, 0 or 1. It is changed before ApplyColors, which reads
    // it to choose the pens.
    s->MeterValue = s->MeterValue ? 0 : 1;
    thickGrid_->SetValue(s->MeterValue != 0);
    view_->ApplyColors();
    view_->Redraw();
}

void CStiOctSplDlg::UpdateTitle() { SetTitle(wxString::FromUTF8(meter_.Title())); }

void CStiOctSplDlg::UpdateSignalGroup() { signalGroup_->SetLabel(meter_.SignalGroupCaption()); }

void CStiOctSplDlg::CopyGraph() {
    CopyGraphWithNote([this](const GraphCopyRequest& request) {
        view_->CopyToClipboard(request);
        view_->Redraw();
    });
}

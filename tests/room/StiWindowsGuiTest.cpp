// The intelligibility windows opened over a document and driven through their controls while
// modal: the STI window's first report, Apply, the level meter's hand-back, a refused import
// that keeps unapplied edits, the report copy in CR LF; RASTI's Apply; the MTF window's band
// commands, cursor and a silent response.
#include "room/MtfDlg.h"
#include "room/RastiDlg.h"
#include "room/StiDlg.h"
#include "room/StiLevels.h"
#include "room/SpeechLevelFiles.h"

#include "ui/GraphDrawing.h"
#include "../ir/GraphWindowTestSupport.h"
#include "StiResponses.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class StiWindows : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        ResetStiLevels();
        SetUpResponse(48000, 96000, 14, 1, 0);
    }
    void TearDown() override {
        ResetStiLevels();
        RecordWindowTest::TearDown();
    }
    void SetUpResponse(int fs, int n, int excitation, int averages, int variant) {
        SetUpDocument("hall.pir", n, 0);
        doc.Header = stiref::ResponseHeader(fs, n, excitation, averages, variant);
        const std::vector<float> h = stiref::DecayResponse(fs, n, 0.6, 0, 21);
        std::copy(h.begin(), h.end(), doc.Samples);
    }
    static std::string Text(wxTextCtrl* box) { return box->GetValue().utf8_string(); }
    RecordingMessages messages;
};

}  // namespace

TEST_F(StiWindows, StiWindowShowsItsReportAndAppliesTheCorrections) {
    CStiDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Speech Transmission Index");
        EXPECT_EQ(dialog.ReportBox()->GetId(), IDC_STI_REPORT);
        const std::string first = Text(dialog.ReportBox());
        EXPECT_EQ(first.rfind("      SPEECH TRANSMISSION INDEX - MTF Matrix", 0), 0u);
        EXPECT_EQ(first.find("correction applied"), std::string::npos);
        EXPECT_EQ(dialog.ApplyButton()->GetLabel(), "Apply SNR and masking");
        EXPECT_TRUE(dialog.FemaleCheck()->IsEnabled());
        EXPECT_EQ(dialog.SnrEdit(0)->GetValue(), "10");
        EXPECT_EQ(dialog.SpeechEdit(0)->GetValue(), "57.6");

        dialog.SnrEdit(3)->ChangeValue("2.5");
        Click(dialog, IDC_STI_APPLY);
        EXPECT_EQ(GetStiSnr()[3], 2.5f);
        EXPECT_FLOAT_EQ(GetStiNoiseLevel()[3], 54.1f - 2.5f);
        EXPECT_NE(Text(dialog.ReportBox()).find("Masking and noise correction applied:"), std::string::npos);

        // A text that is no number is refused at its edit; nothing is applied.
        dialog.SnrEdit(0)->ChangeValue("ten");
        Command(dialog, ID_STI_APPLY);
        EXPECT_EQ(messages.shown.back(), "Please enter a number.");
        EXPECT_EQ(GetStiSnr()[0], 10.0f);
        dialog.SnrEdit(0)->ChangeValue("10");

        // Copy takes the model's CR LF text.
        Click(dialog, IDC_STI_COPY_TEXT);
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) {
                EXPECT_NE(data.GetText().utf8_string().find("\r\nOct.TI "), std::string::npos);
            }
            wxTheClipboard->Close();
        }

        // The level meter ending with OK reloads the fields from the arrays.
        dialog.RunLevelMeter = [](wxWindow*) {
            GetStiSnr()[6] = 4.25f;
            return true;
        };
        Click(dialog, IDC_STI_RECORD);
        EXPECT_EQ(dialog.SnrEdit(6)->GetValue(), "4.25");

        dialog.SpeechEdit(1)->ChangeValue("61.5");
        dialog.Close();
    });
    EXPECT_EQ(GetStiSpeechLevel()[1], 61.5f);  // the close box stores the fields
}

TEST_F(StiWindows, RefusedImportKeepsUnappliedEdits) {
    TempFolder folder;
    CStiDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        dialog.SnrEdit(2)->ChangeValue("7");  // an edit not yet applied
        WriteWholeFile(folder / "six.txt", "125 1 1\n250 2 2\n500 3 3\n1000 4 4\n2000 5 5\n4000 6 6\n");
        // The file dialog is the one step a test cannot drive; the import behind it is.
        EXPECT_FALSE(ImportSpeechLevelsFrom((folder / "six.txt").string()));
        EXPECT_EQ(messages.shown.back(), "Seven frequencies must be defined!");
        EXPECT_EQ(dialog.SnrEdit(2)->GetValue(), "7");
    });
}

TEST_F(StiWindows, TypedLevelsBeyondTheFileBoundsAreRefusedAndThoseAtThemReadBack) {
    TempFolder folder;
    CStiDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        struct Typed {
            bool speech;
            int band;
            const char* text;
            const char* refusal;  // nullptr: applied
        };
        const Typed cases[] = {
            {true, 0, "1000.5", "Please enter a number between -1000 and 1000."},
            {false, 1, "-2000.5", "Please enter a number between -2000 and 2000."},
            {true, 0, "-1000", nullptr},
            {false, 0, "2000", nullptr},
            {true, 6, "1000", nullptr},
            {false, 6, "-2000", nullptr},
        };
        for (const Typed& c : cases) {
            SCOPED_TRACE(c.text);
            wxTextCtrl* edit = c.speech ? dialog.SpeechEdit(c.band) : dialog.SnrEdit(c.band);
            const wxString before = edit->GetValue();
            edit->ChangeValue(c.text);
            messages.shown.clear();
            Command(dialog, ID_STI_APPLY);
            EXPECT_EQ(messages.shown, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
            if (c.refusal)
                edit->ChangeValue(before);
        }
        const std::vector<float> speech(GetStiSpeechLevel(), GetStiSpeechLevel() + 7);
        const std::vector<float> snr(GetStiSnr(), GetStiSnr() + 7);
        EXPECT_EQ(speech[0], -1000.0f);
        EXPECT_EQ(snr[6], -2000.0f);
        // The file dialogs are the one step a test cannot drive; the export and import behind them are.
        const std::string path = (folder / "oct-Ls-snr.txt").string();
        ASSERT_TRUE(ExportSpeechLevelsTo(path));
        ResetStiLevels();
        EXPECT_TRUE(ImportSpeechLevelsFrom(path));
        EXPECT_EQ(std::vector<float>(GetStiSpeechLevel(), GetStiSpeechLevel() + 7), speech);
        EXPECT_EQ(std::vector<float>(GetStiSnr(), GetStiSnr() + 7), snr);
    });
}

TEST_F(StiWindows, SpeechNoiseResponsesAndTheirButtons) {
    SetUpResponse(48000, 96000, 5, 1, 1);  // female 2011 speech noise, unaveraged
    CStiDlg sti(nullptr, &doc);
    RunModal(sti, [&] {
        EXPECT_EQ(sti.ApplyButton()->GetLabel(), "Apply masking");
        EXPECT_FALSE(sti.FemaleCheck()->IsEnabled());
        EXPECT_TRUE(sti.FemaleCheck()->GetValue());
        EXPECT_NE(Text(sti.ReportBox()).find("(Female), Rating:"), std::string::npos);
        Click(sti, IDC_STI_APPLY);
        EXPECT_NE(Text(sti.ReportBox()).find("Masking correction applied:"), std::string::npos);
    });
    CStipaDlg stipa(nullptr, &doc);
    RunModal(stipa, [&] { EXPECT_FALSE(stipa.FemaleCheck()->IsEnabled()); });
}

TEST_F(StiWindows, LowRateShowsTheErrorAndApplyStillStoresTheLevels) {
    SetUpResponse(8000, 16000, 14, 1, 0);
    CSTITELDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(Text(dialog.ReportBox()), "Error: Low sampling frequency!");
        dialog.SnrEdit(0)->ChangeValue("3");
        Click(dialog, IDC_STI_APPLY);
        EXPECT_EQ(GetStiSnr()[0], 3.0f);
        EXPECT_EQ(Text(dialog.ReportBox()), "Error: Low sampling frequency!");
        // STITEL reloads nothing after the meter for a response it cannot rate.
        dialog.RunLevelMeter = [](wxWindow*) {
            GetStiSnr()[0] = 9;
            return true;
        };
        Click(dialog, IDC_STI_RECORD);
        EXPECT_EQ(dialog.SnrEdit(0)->GetValue(), "3");
    });
}

TEST_F(StiWindows, RastiWindowAppliesItsTwoRatios) {
    CRastiDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "RASTI");
        EXPECT_EQ(Text(dialog.ReportBox()).find("SNR(dB)"), std::string::npos);
        dialog.Snr500Edit()->ChangeValue("0");
        dialog.Snr2kEdit()->ChangeValue("0");
        Click(dialog, IDC_RASTI_APPLY);
        EXPECT_NE(Text(dialog.ReportBox()).find("SNR(dB)        0.00     0.00\r\n"), std::string::npos);
        dialog.Close();
    });
    EXPECT_EQ(GetRastiSnr()[0], 0.0f);
}

// Without the place for its graph the window says so and stays open without a response; a
// band command then has nothing to compute.
TEST_F(StiWindows, MtfWindowWithoutItsGraphSaysSo) {
    CMtfDlg dialog(nullptr, &doc);
    wxWindow* placeholder = dialog.FindWindow(IDC_MTF_GRAPH);
    ASSERT_NE(placeholder, nullptr);
    placeholder->Destroy();
    RunModal(dialog, [&] {
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create MtfView object...\n"});
        EXPECT_EQ(dialog.GetTitle(), "Modulation Transfer Function");
        EXPECT_EQ(dialog.View()->Mtf().AnalysisLength(), 0);
        Command(dialog, ID_MTF_BAND_125 + 5);
        EXPECT_EQ(dialog.View()->Mtf().AnalysisLength(), 0);
    });
}

TEST_F(StiWindows, MtfWindowBandsCursorAndSilence) {
    CMtfDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Modulation Transfer Function (hall.pir)");
        const MtfGraphModel& m = dialog.View()->Mtf();
        EXPECT_EQ(m.AnalysisLength(), 131072);  // 96000 samples, padded
        EXPECT_NEAR(m.Df(), 0.366, 0.001);
        EXPECT_EQ(m.FirstBin(), 1);
        EXPECT_EQ(m.TitleText(), "MTF Magnitude -   500 Hz");
        Command(dialog, ID_MTF_BAND_125 + 5);  // 4000 Hz
        EXPECT_EQ(m.BandCentre(), 4000.0f);
        // The cursor moves by a bin a key and stays on the bins drawn (up to 20 Hz).
        dialog.View()->Mtf().SetCursorBin(10);
        Key(*dialog.View(), WXK_RIGHT, false);
        EXPECT_EQ(m.CursorBin(), 11);
        dialog.View()->Mtf().SetCursorBin(m.EndBin() - 1);
        Key(*dialog.View(), WXK_RIGHT, false);
        EXPECT_EQ(m.CursorBin(), m.EndBin() - 1);
    });
    std::fill_n(doc.Samples, 96000, 0.0f);  // a silent response has no modulation
    CMtfDlg silent(nullptr, &doc);
    RunModal(silent, [&] {
        const MtfGraphModel& m = silent.View()->Mtf();
        for (int k = 1; k < 60; ++k) EXPECT_EQ(m.Bin(k), 0.0f) << k;
    });
    SetUpResponse(22050, 44100, 14, 1, 0);
    CMtfDlg low(nullptr, &doc);
    RunModal(low, [&] {
        Command(low, ID_MTF_BAND_8000);  // above what 22.05 kHz carries: nothing happens
        EXPECT_EQ(low.View()->Mtf().BandCentre(), 500.0f);
    });
}

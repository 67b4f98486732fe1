// What the three band meters share, run on each: a user time out of range refuses Record/Reset
// with a warning and leaves the meter idle; the close keeps the four choices in the meter's
// settings record, keeping the last good user time when the edit holds a bad one (the
// two-channel meter also warns of it then, the others close quietly).
#include "BandMeterWindowFixture.h"
#include "../ir/GraphWindowTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "spl/DlgChLevels.h"
#include "spl/OctaveSplDlg.h"
#include "spl/ThirdOctSplDlg.h"
#include "support/ModalDialogs.h"
#include "ui/GraphDrawing.h"

#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// One meter: how to open it, its ids, and its settings record's four choices.
struct BandMeterCase {
    const char* name;
    std::function<std::unique_ptr<CBandMeterDlg>()> open;
    int weightingId, rateId, userTimeId;
    std::function<void(int& weighting, int& rate, double& userTime)> stored;
    bool warnsAtClose;
};

template <class Settings>
void Stored(Settings* s, int& weighting, int& rate, double& userTime) {
    weighting = s->Weighting;
    rate = s->SampleRate;
    userTime = s->UserIntegrationTime;
}

const BandMeterCase kMeters[] = {
    {"third octave", [] { return std::unique_ptr<CBandMeterDlg>(new CThirdOctSplDlg(nullptr)); }, IDC_TOS_WEIGHTING,
     IDC_TOS_RATE, IDC_TOS_USER_TIME, [](int& w, int& r, double& t) { Stored(GetOct3SplSettings(), w, r, t); }, false},
    {"octave", [] { return std::unique_ptr<CBandMeterDlg>(new COctaveSplDlg(nullptr)); }, IDC_OCT_WEIGHTING,
     IDC_OCT_RATE, IDC_OCT_USER_TIME, [](int& w, int& r, double& t) { Stored(GetOctSplSettings(), w, r, t); }, false},
    {"two channels", [] { return std::unique_ptr<CBandMeterDlg>(new CDlgChLevels(nullptr)); }, IDC_CHL_WEIGHTING,
     IDC_CHL_RATE, IDC_CHL_USER_TIME, [](int& w, int& r, double& t) { Stored(Get2Ch3OctSettings(), w, r, t); }, true},
};

class BandMeters : public BandMeterWindow<Oct3SplSettings> {
protected:
    BandMeters() : BandMeterWindow(GetOct3SplSettings, GetDefaultOct3SplSettings, [] {}) {}
    void SetUp() override {
        BandMeterWindow::SetUp();
        InitGraphColorsFromSystem();
        savedOctave = *GetOctSplSettings();
        savedTwoChannel = *Get2Ch3OctSettings();
        *GetOctSplSettings() = *GetDefaultOctSplSettings();
        *Get2Ch3OctSettings() = *GetDefault2Ch3OctSettings();
    }
    void TearDown() override {
        *GetOctSplSettings() = savedOctave;
        *Get2Ch3OctSettings() = savedTwoChannel;
        BandMeterWindow::TearDown();
    }

    OctSplSettings savedOctave;
    TwoCh3OctSettings savedTwoChannel;
};

void TypeUserTime(wxDialog& dialog, int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(edit, nullptr);
    edit->ChangeValue(text);
}

}  // namespace

TEST_F(BandMeters, AUserTimeOutOfRangeIsRefusedAndTheCloseKeepsTheChoices) {
    for (const BandMeterCase& meter : kMeters) {
        SCOPED_TRACE(meter.name);
        {
            std::unique_ptr<CBandMeterDlg> dialog = meter.open();
            RunModal(*dialog, [&] {
                TypeUserTime(*dialog, meter.userTimeId, "0");
                messages.shown.clear();
                EXPECT_FALSE(dialog->RecordReset());
                EXPECT_FALSE(dialog->Running());
                ASSERT_EQ(messages.shown.size(), 1u);
                EXPECT_TRUE(dialog->FindWindow(meter.rateId)->IsEnabled());

                TypeUserTime(*dialog, meter.userTimeId, "25");
                Select(*dialog, meter.weightingId, 1);  // C
                Select(*dialog, meter.rateId, 0);       // 44100
                dialog->CloseAndStore();
            });
        }
        int weighting = 0, rate = 0;
        double userTime = 0;
        meter.stored(weighting, rate, userTime);
        EXPECT_EQ(weighting, 'C');
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(userTime, 25);

        // A bad time at the close: the good one stays, and only the two-channel meter says so.
        std::unique_ptr<CBandMeterDlg> again = meter.open();
        RunModal(*again, [&] {
            TypeUserTime(*again, meter.userTimeId, "20000");
            messages.shown.clear();
            again->CloseAndStore();
            EXPECT_EQ(messages.shown.size(), meter.warnsAtClose ? 1u : 0u);
        });
        meter.stored(weighting, rate, userTime);
        EXPECT_EQ(userTime, 25);
        EXPECT_EQ(weighting, 'C');
    }
}

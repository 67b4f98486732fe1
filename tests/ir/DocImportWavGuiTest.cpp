// WAV import and exports through the document: the chosen channel from the chosen frame,
// the sample sizes refused, and the scaling of the 16-bit and float files.
#include "DocImportGuiFixture.h"

#include "audio/WavFile.h"
#include "ir/DocImportWav.h"
#include "ir/ImportChannelDlg.h"
#include "support/RecordingMessages.h"
#include "support/GuiWait.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Answers the channel dialog as soon as it shows: `channel` and `startFrame` typed, then OK.
void AnswerChannelDialog(int channel, const char* startFrame, int* shownChannels = nullptr) {
    // Call this before the import, which blocks in the dialog until it is answered. The text is
    // copied into a string because the function runs later; the variable behind `shownChannels`
    // must still exist then. If no channel dialog is modal at that moment, nothing happens.
    wxTheApp->CallAfter([channel, startFrame = std::string(startFrame), shownChannels] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = wxDynamicCast(window, CImportChDlg);
            if (!dialog || !dialog->IsModal())
                continue;
            // Reported before the click closes the dialog. A caller that starts with 0 can tell
            // that the dialog never came.
            if (shownChannels)
                *shownChannels = dialog->ChannelCount;
            wxDynamicCast(dialog->FindWindow(IDC_IMPORT_CHANNEL), wxChoice)->SetSelection(channel);
            wxDynamicCast(dialog->FindWindow(IDC_IMPORT_START_FRAME), wxTextCtrl)->SetValue(startFrame);
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            dialog->GetEventHandler()->ProcessEvent(click);
        }
    });
}

// The canonical fixtures keep their data chunk's size at byte 40 and the data from byte 44.
constexpr std::size_t kRiffSize = 4, kRate = 24, kDataSize = 40, kDataStart = 44;

// Gives a fixture a new number of frames and rewrites both size fields to match, working on its
// own copy. Added frames are silent; surplus ones are cut off. For 63 mono frames of 16 bits the
// data size is 126, the file has 44 + 126 = 170 bytes and the RIFF size is 162.
std::string WithFrames(std::string bytes, std::size_t frameBytes, std::size_t frames) {
    bytes.resize(kDataStart + frameBytes * frames, '\0');
    PutInt32(bytes, kDataSize, static_cast<std::int32_t>(frameBytes * frames));
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
    PutInt32(bytes, kRiffSize, static_cast<std::int32_t>(bytes.size() - 8));
    return bytes;
}

}  // namespace

TEST_F(DocFileCommands, WavImportTakesTheChosenChannelFromTheChosenFrame) {
    struct Case {
        const char* fixture; int channel; const char* start; bool impulseResponse;
        int channels; int rate; int count; std::function<float(int)> sample;
    };
    // The count is what remains after the start frame: 300 - 100 = 200 in the first case, whose
    // first sample is (100 * 1000 - 150000) / 8388607, that is -50000 / 8388607. Samples of 24
    // bits are divided by 8388607, those of 16 bits by 32768. Float samples are taken unscaled,
    // even above 1: the last case starts at 5 + 16 / 1024 = 5.015625.
    const Case cases[] = {
        {"import_stereo24.wav", 0, "100", true, 2, 44100, 200,
         [](int i) { return static_cast<float>((i + 100) * 1000 - 150000) / 8388607.0f; }},
        {"import_stereo24.wav", 1, "0", false, 2, 44100, 300,
         [](int i) { return static_cast<float>(8388607 - 7 * i) / 8388607.0f; }},
        {"import_mono16.wav", 0, "0", true, 1, 48000, 100,
         [](int i) { return static_cast<float>(64 * i - 3200) / 32768.0f; }},
        {"import_float6.wav", 5, "16", false, 6, 96000, 64,
         [](int i) { return 5.0f + static_cast<float>(i + 16) / 1024.0f; }},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        const wxString path = Place(PirFixture(c.fixture), "take.wav");
        doc_->Note = "previous";
        // Fills the whole buffer, so that old samples left behind the imported ones spoil the
        // count of zeros below.
        std::fill_n(doc_->Samples, kPirMaxSamples, 0.75f);
        int shownChannels = 0;
        AnswerChannelDialog(c.channel, c.start, &shownChannels);
        doc_->ImportWav(path, c.impulseResponse);
        EXPECT_TRUE(messages.shown.empty()) << c.fixture;
        // The dialog also appears for the mono file, where there is just one channel to choose.
        EXPECT_EQ(shownChannels, c.channels) << c.fixture;
        const PirHeader& h = doc_->Header;
        EXPECT_EQ(h.SampleRate, c.rate) << c.fixture;
        EXPECT_EQ(h.SampleRateKHz, static_cast<float>(c.rate) / 1000.0f) << c.fixture;
        EXPECT_EQ(h.RecordKind, c.impulseResponse ? 1 : 0) << c.fixture;
        EXPECT_EQ(h.ExcitationType, c.impulseResponse ? 14 : 0) << c.fixture;
        EXPECT_EQ(h.NumAverages, 1) << c.fixture;
        EXPECT_EQ(h.InputDevice, 0) << c.fixture;
        EXPECT_EQ(h.Sensitivity, 1.0f) << c.fixture;
        EXPECT_EQ(h.MarkerPos, -1) << c.fixture;
        // The files supply between 64 and 300 samples, yet the record is filled up to 2048, as
        // with the other imports.
        ASSERT_EQ(h.NumSamples, 2048) << c.fixture;
        // Compared without tolerance, so the expected values are computed as float divisions. The
        // loop stops at the first difference instead of reporting hundreds.
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(doc_->Samples[i], c.sample(i)) << c.fixture << " " << i;
        EXPECT_EQ(std::count(doc_->Samples + c.count, doc_->Samples + kPirMaxSamples, 0.0f), kPirMaxSamples - c.count)
            << c.fixture;
        // Equality, not a search: the previous note has to be gone, with nothing added to the new
        // text.
        EXPECT_EQ(doc_->Note, "Imported Wav file:\r\n" + path.utf8_string()) << c.fixture;
        EXPECT_EQ(doc_->GetFilename(), wxString((folder_ / "take.pir").string())) << c.fixture;
        EXPECT_EQ(doc_->GetTitle(), "take.pir") << c.fixture;
        EXPECT_FALSE(doc_->IsModified()) << c.fixture;
    }
}

// Esc and the close box cancel the channel dialog, and a cancelled import changes nothing:
// neither the record nor the document's name. The file was opened, so the views update.
TEST_F(DocFileCommands, WavImportCancelledInTheChannelDialogImportsNothing) {
    ASSERT_TRUE(manager_->CreateDocument(Place(PirFixture("current_note.pir"), "kept.pir"), wxDOC_SILENT));
    const wxString keptName = doc_->GetFilename();
    struct Case { const char* name; std::function<void(wxDialog&)> close; };
    const Case cases[] = {
        {"Esc", [](wxDialog& dialog) {
             // Sent straight to the dialog's handler, so the test does not depend on keyboard
             // focus.
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             dialog.GetEventHandler()->ProcessEvent(key);
         }},
        {"close box", [](wxDialog& dialog) { dialog.Close(); }},
    };
    for (const Case& c : cases) {
        wxTheApp->CallAfter([close = c.close] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = wxDynamicCast(window, CImportChDlg);
                if (!dialog || !dialog->IsModal())
                    continue;
                // Other values than the defaults are entered first. A cancel that was ignored
                // would then import the right channel from frame 100 and show up in the snapshot.
                wxDynamicCast(dialog->FindWindow(IDC_IMPORT_CHANNEL), wxChoice)->SetSelection(1);
                wxDynamicCast(dialog->FindWindow(IDC_IMPORT_START_FRAME), wxTextCtrl)->SetValue("100");
                close(*dialog);
            }
        });
        const DocSnapshot before(*doc_);
        const int updates = view_->updates;
        RecordingMessages messages;
        // The cancelled file is a good one, so cancelling is the only reason for the import to
        // stop.
        doc_->ImportWav(Place(PirFixture("import_stereo24.wav"), "cancelled.wav"), true);
        EXPECT_TRUE(messages.shown.empty()) << c.name;
        EXPECT_TRUE(before.SameAs(*doc_)) << c.name;
        EXPECT_EQ(doc_->GetFilename(), keptName) << c.name;
        EXPECT_FALSE(doc_->IsModified()) << c.name;
        EXPECT_GT(view_->updates, updates) << c.name;
    }
}

TEST_F(DocFileCommands, LongWavFilesImportTheRecordSize) {
    // 3,000,000 stereo frames of 24 bits, the last 524,288 of them marked in the right channel.
    std::string bytes = WithFrames(PirFixture("import_stereo24.wav"), 6, 3000000);
    // A stereo frame takes 6 bytes and its right sample starts at offset 3. The bytes are
    // little-endian, so 00 00 40 is 0x400000.
    for (std::size_t frame = 3000000 - kPirMaxSamples; frame < 3000000; ++frame)
        std::memcpy(bytes.data() + kDataStart + frame * 6 + 3, "\x00\x00\x40", 3); // 0x400000 = 2^22
    const wxString path = Place(bytes, "long.wav");
    // This start leaves exactly one full record up to the end of the file.
    AnswerChannelDialog(1, "2475712"); // 3,000,000 - 524,288
    doc_->ImportWav(path, true);
    ASSERT_EQ(doc_->Header.NumSamples, kPirMaxSamples);
    const float marked = 4194304.0f / 8388607.0f;
    // The test is exact to one frame: starting one frame early would bring in one silent sample
    // and lower the count to 524,287.
    EXPECT_EQ(std::count(doc_->Samples, doc_->Samples + kPirMaxSamples, marked), kPirMaxSamples);

    AnswerChannelDialog(0, "0");
    // From frame 0 the file has far more frames than a record holds, and the import stops at the
    // record size.
    doc_->ImportWav(path, true);
    EXPECT_EQ(doc_->Header.NumSamples, kPirMaxSamples);
    // Frame 299 is the last of the original fixture: 299 * 1000 - 150000 = 149000. Finding it at
    // index 299 shows that the left channel was read from the very first frame.
    EXPECT_EQ(doc_->Samples[299], static_cast<float>(299 * 1000 - 150000) / 8388607.0f);
}

TEST_F(DocFileCommands, RefusedWavFilesLeaveTheDocument) {
    ASSERT_TRUE(manager_->CreateDocument(Place(PirFixture("current_note.pir"), "kept.pir"), wxDOC_SILENT));
    const wxString keptName = doc_->GetFilename();
    // The dialog column tells whether the file is refused before or after the channel dialog.
    // Sample size, format and rate are checked before it; the number of frames depends on the
    // chosen start and is checked after it.
    struct Case { const char* name; std::string bytes; int channel; const char* start; bool dialog; std::vector<std::string> messages; };
    // The limit is met from both sides of the dialog: a file of 63 frames read from 0, and one of
    // 100 frames read from 37, which leaves 100 - 37 = 63. The rate of 3,000,000,000 does not fit
    // a signed 32-bit integer and is stored with the same bits as -1294967296.
    const Case cases[] = {
        {"8-bit", PirFixture("import_mono8.wav"), 0, "0", false,
         {"Error: Only 16-bit, 24-bit and 32-bit PCM or FLOAT files are acceptable!"}},
        {"not a WAV file", PirFixture("import_ir100.tim"), 0, "0", false, {"Can't open the wav file"}},
        // A record holds any rate from 1 Hz to 2^31 - 1 Hz; a WAV file may name others.
        {"3 GHz", Patched(PirFixture("import_mono16.wav"), kRate, static_cast<std::int32_t>(3000000000u)), 0, "0",
         false, {"Error: .WAV file sample rate problem!"}},
        {"0 Hz", Patched(PirFixture("import_stereo24.wav"), kRate, 0), 0, "0", false,
         {"Error: .WAV file sample rate problem!"}},
        {"63 frames", WithFrames(PirFixture("import_mono16.wav"), 2, 63), 0, "0", true,
         {"Wav file has to contain at least 64 samples"}},
        {"start leaves 63", PirFixture("import_mono16.wav"), 0, "37", true,
         {"Wav file has to contain at least 64 samples"}},
        {"start past the end", PirFixture("import_mono16.wav"), 0, "5000", true,
         {"Wav file has to contain at least 64 samples"}},
    };
    for (const Case& c : cases) {
        // A refusal must not clear the flag either, so the document starts out modified.
        doc_->Modify(true);
        const DocSnapshot before(*doc_);
        RecordingMessages messages;
        // An answer is queued only where the dialog is expected.
        if (c.dialog)
            AnswerChannelDialog(c.channel, c.start);
        doc_->ImportWav(Place(c.bytes, "refused.wav"), true);
        WaitUntilIdle();  // the queued answers to the dialogs have run
        EXPECT_EQ(messages.shown, c.messages) << c.name;
        EXPECT_TRUE(before.SameAs(*doc_)) << c.name;
        EXPECT_EQ(doc_->GetFilename(), keptName) << c.name;
        EXPECT_TRUE(doc_->IsModified()) << c.name;
    }
    doc_->Modify(false);
}

TEST(WavImportRead, RefusesAChannelOrStartOutsideTheFileAndAReadError) {
    // The reading function is called directly, because the dialog does not let these values
    // through: its list holds the existing channels and it refuses a negative start.
    const std::string bytes = PirFixture("import_stereo24.wav");
    struct Case { const char* name; std::string bytes; int channel; std::int64_t start; const char* message; };
    // Channels count from 0, so channel 2 is the first one outside a stereo file.
    const Case cases[] = {
        {"channel 2 of 2", bytes, 2, 0, "Error: Can't read the file!"},
        {"negative channel", bytes, -1, 0, "Error: Can't read the file!"},
        {"negative start", bytes, 0, -10, "Error: Can't read the file!"},
    };
    for (const Case& c : cases) {
        CWavFile wav;
        // The bytes belong to the case table and stay alive for as long as the reader uses them.
        ASSERT_EQ(wav.OpenReadBuffer(c.bytes.data(), c.bytes.size()), kWavOk) << c.name;
        RecordingMessages messages;
        PirFileContents record;
        // The function reports the error itself and returns false, so a caller need not show a
        // second message.
        EXPECT_FALSE(ReadWavImport(wav, c.channel, c.start, true, "x.wav", record)) << c.name;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.name;
    }
}

namespace {

// Samples of a one-channel export, as the file holds them.
std::vector<float> ReadBack(const std::filesystem::path& path, int& rate, int& bits) {
    CWavFile wav;
    // The fatal ASSERT macros cannot be used in a function that returns a value, hence EXPECT
    // here.
    EXPECT_EQ(wav.OpenRead(path.string()), kWavOk);
    rate = wav.GetSampleRate();
    bits = wav.GetBitsPerSample();
    EXPECT_EQ(wav.GetChannels(), 1);
    // Sized from the file's own frame count, so an export with too many or too few frames fails
    // the comparison in the caller.
    std::vector<float> x(static_cast<std::size_t>(wav.GetFrameCount()));
    EXPECT_EQ(wav.ReadChannel(x.data(), wav.GetFrameCount(), 0), kWavOk);
    return x;
}

}  // namespace

TEST_F(DocFileCommands, WavExportsScaleByThePeakAboveOne) {
    doc_->Header = NewDocumentHeader(44100, false, 0.0f);
    doc_->Header.NumSamples = 4;
    struct Case { std::vector<float> x; bool asFloat; std::vector<float> written; };
    // The divisor d is the largest absolute value, but at least 1. With a peak of 0.5 nothing is
    // scaled: 0.5 * 32760 = 16380. With a peak of 2, the sample 0.5 becomes 0.5 * 32760 / 2 =
    // 8190. The float case with -4 shows that the sign does not matter: 1 is written as 0.25.
    const Case cases[] = {
        // 16-bit: x * 32760 / d rounded to the nearest step, read back as value / 32768.
        {{0.5f, -0.25f, 0.0f, 0.125f}, false, {16380.0f / 32768, -8190.0f / 32768, 0.0f, 4095.0f / 32768}},
        {{2.0f, -1.0f, 0.5f, 0.0f}, false, {32760.0f / 32768, -16380.0f / 32768, 8190.0f / 32768, 0.0f}},
        {{0.5f, -0.25f, 0.0f, 0.125f}, true, {0.5f, -0.25f, 0.0f, 0.125f}},
        {{-4.0f, 1.0f, 2.0f, 0.0f}, true, {-1.0f, 0.25f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        std::copy(c.x.begin(), c.x.end(), doc_->Samples);
        // Taken after the samples are copied in. The scaling must apply to the written data alone
        // and leave the document's samples untouched.
        const DocSnapshot before(*doc_);
        RecordingMessages messages;
        const auto path = folder_ / "out.wav";
        if (c.asFloat)
            doc_->ExportWavFloat(wxString(path.string()));
        else
            doc_->ExportWavPcm16(wxString(path.string()));
        EXPECT_TRUE(messages.shown.empty());
        int rate = 0, bits = 0;
        EXPECT_EQ(ReadBack(path, rate, bits), c.written) << c.asFloat;
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(bits, c.asFloat ? 32 : 16);
        EXPECT_TRUE(before.SameAs(*doc_));
    }
}

TEST_F(DocFileCommands, WavExportsOfEmptyRecordsCreateNoFile) {
    doc_->Header = NewDocumentHeader(48000, false, 0.0f);
    // A record counts as empty in two ways: it has no samples, or its samples are all zero, as in
    // the cases with a count of 2048.
    std::fill_n(doc_->Samples, kPirMaxSamples, 0.0f);
    struct Case { int count; bool asFloat; const char* message; };
    for (Case c : {Case{2048, false, "PIR content empty!"}, Case{2048, true, "PIR empty"},
                   Case{0, false, "PIR content empty!"}, Case{0, true, "PIR empty"}}) {
        doc_->Header.NumSamples = c.count;
        RecordingMessages messages;
        const auto path = folder_ / "empty.wav";
        if (c.asFloat)
            doc_->ExportWavFloat(wxString(path.string()));
        else
            doc_->ExportWavPcm16(wxString(path.string()));
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        // The refusal has to come before the file is created, or an empty file would be left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A file that cannot be created.
    doc_->Header.NumSamples = 4;
    // One sample that is not zero gets the record past the empty check, so that creating the file
    // is what fails.
    doc_->Samples[1] = 0.5f;
    for (bool asFloat : {false, true}) {
        RecordingMessages messages;
        // The path runs through a plain file as if it were a folder, so the file cannot be
        // created.
        const wxString blocked(Place("plain", "plain.bin") + "/out.wav");
        if (asFloat)
            doc_->ExportWavFloat(blocked);
        else
            doc_->ExportWavPcm16(blocked);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});
    }
}

TEST_F(DocFileCommands, FloatWavExportComesBackThroughTheImport) {
    doc_->Header = NewDocumentHeader(96000, false, 0.0f);
    doc_->Header.NumSamples = 3000;
    // The peak stays at or below 0.8, so the export does not scale, and 32-bit floats can come
    // back bit for bit.
    for (int i = 0; i < 3000; ++i)
        doc_->Samples[i] = static_cast<float>(std::sin(0.01 * i) * 0.8);
    // A copy is needed, because the import writes into the same buffer that the samples came from.
    const std::vector<float> written(doc_->Samples, doc_->Samples + 3000);
    const auto path = folder_ / "round.wav";
    doc_->ExportWavFloat(wxString(path.string()));
    AnswerChannelDialog(0, "0");
    doc_->ImportWav(wxString(path.string()), true);
    EXPECT_EQ(doc_->Header.SampleRate, 96000);
    // 3000 is above 2048, so the record keeps the file's own length and is not filled up.
    ASSERT_EQ(doc_->Header.NumSamples, 3000);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), doc_->Samples));
}

// tests/audio/PeakMeterGuiTest.cpp — the peak meter draws its bands in their colours and
// holds; the engine's messages reach a window as wx events and stop when it is destroyed.
#include "audio/PeakMeter.h"
#include "audio/SoundMessages.h"
#include "audio/SoundMessagesWx.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <vector>

namespace {

wxImage Render(CPeakMeter* meter)
{
    const wxSize size = meter->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxClientDC client(meter);
    memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

std::string At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

std::string Css(int r, int g, int b) { return wxColour(r, g, b).GetAsString(wxC2S_CSS_SYNTAX).ToStdString(); }

TEST(PeakMeterGui, BarsTakeTheColourOfTheirLevel)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "meter");
    auto* meter = new CPeakMeter(frame, wxID_ANY, wxDefaultPosition, wxSize(181, 40));
    frame->SetClientSize(181, 40);
    frame->Show();
    meter->Setup(0, 90, 0);
    meter->SetLevels(0.7079458f, 1.0f); // -3 dB: middle band; 0 dB: high band
    meter->Update();
    WaitUntil([&] { return At(Render(meter), 100, 3) == Css(255, 255, 0); }, 5000);  // painted on the screen
    wxImage image = Render(meter);
    // At 180 pixels for 90 dB, -10 dB ends at x = 160 and 0 dB at 180.
    EXPECT_EQ(At(image, 100, 3), Css(255, 255, 0));
    EXPECT_EQ(At(image, 100, 37), Css(255, 0, 0));
    EXPECT_EQ(At(image, 179, 3), Css(192, 192, 192)); // beyond the -3 dB bar: background
    meter->SetLevels(0.01f, 0.01f);                        // -40 dB, holds stay at -3 and 0 dB
    meter->Update();
    WaitUntil([&] { return At(Render(meter), 100, 3) == Css(192, 192, 192); }, 5000);  // painted anew
    image = Render(meter);
    EXPECT_EQ(At(image, 30, 3), Css(0, 255, 128));
    EXPECT_EQ(At(image, 100, 3), Css(192, 192, 192));
    EXPECT_EQ(At(image, meter->Levels().LevelToPixel(-3.0103, 181) - 1, 3), Css(255, 0, 0)); // hold mark
    DestroyAndWait(frame);
}

// Style 1: Kelvo's meter leaves it blank; Dunx's stands the bars upright, left channel in the
// left half, both rising from the bottom to their level.
TEST(PeakMeterGui, StyleOneIsBlankOrUpright)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "meter");
    auto* blank = new CPeakMeter(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 181));
    auto* upright = new CPeakMeter(frame, wxID_ANY, wxPoint(50, 0), wxSize(40, 181));
    upright->DrawStyleOneVertically();
    frame->SetClientSize(100, 181);
    frame->Show();
    for (CPeakMeter* meter : {blank, upright}) {
        meter->Setup(0, 90, 1);
        meter->SetLevels(0.7079458f, 0.01f); // -3 dB: middle band; -40 dB: low band
        meter->Update();
    }
    // At 180 pixels for 90 dB, -3 dB reaches y = 181 - 174 and -40 dB y = 181 - 100.
    WaitUntil([&] { return At(Render(upright), 5, 170) == Css(255, 255, 0); }, 5000);
    const wxImage image = Render(upright);
    EXPECT_EQ(At(image, 5, 170), Css(255, 255, 0));
    EXPECT_EQ(At(image, 5, 31), Css(255, 255, 0));
    EXPECT_EQ(At(image, 35, 170), Css(0, 255, 128));
    EXPECT_EQ(At(image, 35, 60), Css(192, 192, 192)); // above the -40 dB bar
    const wxImage empty = Render(blank);
    for (int y : {31, 60, 170})
        for (int x : {5, 35})
            EXPECT_EQ(At(empty, x, y), Css(192, 192, 192)) << x << "," << y;
    DestroyAndWait(frame);
}

TEST(PeakMeterGui, MessagesArriveAsEventsUntilTheWindowIsDestroyed)
{
    InstallWxSoundMessageForwarder();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "receiver");
    std::vector<int> received;
    auto record = [&received](wxThreadEvent& e) { received.push_back(e.GetInt()); };
    frame->Bind(wxEVT_SOUND_BLOCK_READY, record);
    frame->Bind(wxEVT_SOUND_FINISHED, record);
    frame->Bind(wxEVT_SOUND_PEAKS, record);
    frame->Bind(wxEVT_SOUND_OVERRUN, record);
    SoundRegisterWindow(frame);
    for (int m : {WM_SOUND_PEAKS, WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY, WM_SOUND_FINISHED, WM_SOUND_OVERRUN})
        SoundPostMessage(frame, m, SoundSideGeneration(SoundSide::Input));
    SoundWaitMessagesForwarded(2000);
    WaitUntil([&] { return received.size() >= 5; }, 5000);
    EXPECT_EQ(received, (std::vector<int>{WM_SOUND_PEAKS, WM_SOUND_BLOCK_READY, WM_SOUND_BLOCK_READY,
                                          WM_SOUND_FINISHED, WM_SOUND_OVERRUN}));
    DestroyAndWait(frame);
    EXPECT_FALSE(SoundIsWindowRegistered(frame));
    InstallWxSoundMessageForwarder(false);
}

} // namespace

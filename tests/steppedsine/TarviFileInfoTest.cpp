// The File Info summary: the record's first and last frequency (0.0 without points), its
// step, point count with the smoothing only when smoothed, channels, the microphone lines
// by its position and the compensation line by its state.
#include "TarviRecordBytes.h"

#include "steppedsine/TarviFileInfo.h"

#include <gtest/gtest.h>

TEST(TarviFileInfo, SummaryOfAMeasuredRecord) {
    // 25 points make 24 steps of 1/12 octave, which is two octaves, so the last frequency is 100 x
    // 4 = 400 Hz.
    TarviData record = MakeRecord(25);  // 100 Hz to 400 Hz in 1/12 octaves
    record.resolution = 12;
    record.smoothing = 3;
    record.numChannels = 2;
    record.micPosition = 2;
    // The record holds volts per pascal and the summary prints millivolts, so 0.0125 becomes
    // 12.50.
    record.micSensitivity = 0.0125f;
    record.frCompState = 1;
    EXPECT_EQ(TarviFileInfoText("woofer.hsw", record),
              "File: woofer.hsw\n\n"
              "Start frequency: 100.0\n"
              "Stop  frequency: 400.0\n"
              "Frequency increment: 1/12 octave\n"
              "Num frequency points: 25, smoothed: 1/3 octave\n"
              "Num channels: 2\n"
              "Microphone measures system output\n"
              "Microphone sensitivity: 12.50 mV/Pa\n"
              "FR compensation applied\n");
}

// Without points both frequencies print as 0.0 instead of being read from an empty list. With the
// microphone unused, the sensitivity line is left out altogether.
TEST(TarviFileInfo, EmptyRecordAndTheOtherMicrophoneAndCompensationStates) {
    TarviData empty;
    empty.resolution = 24;
    empty.numChannels = 1;
    empty.micPosition = 0;
    empty.frCompState = 0;
    EXPECT_EQ(TarviFileInfoText("Untitled", empty),
              "File: Untitled\n\n"
              "Start frequency: 0.0\n"
              "Stop  frequency: 0.0\n"
              "Frequency increment: 1/24 octave\n"
              "Num frequency points: 0\n"
              "Num channels: 1\n"
              "Microphone not used\n"
              "FR compensation not applied\n");

    // Only the end of each summary is compared, as the lines before it are covered above. The last
    // case starts one line earlier, at the channel count, to show that the microphone line follows
    // it directly.
    struct Case {
        int micPosition, frCompState;
        const char* tail;
    } cases[] = {
        {1, -1, "Microphone measures system input\nMicrophone sensitivity: 10.00 mV/Pa\nFR compensation unknown\n"},
        {2, 0, "Microphone measures system output\nMicrophone sensitivity: 10.00 mV/Pa\nFR compensation not applied\n"},
        {0, 1, "Num channels: 2\nMicrophone not used\nFR compensation applied\n"},
    };
    for (const Case& c : cases) {
        // The record's own sensitivity is left alone here; it is what prints as 10.00 mV/Pa in the
        // first two cases.
        TarviData record = MakeRecord(3);
        record.micPosition = c.micPosition;
        record.frCompState = c.frCompState;
        const std::string text = TarviFileInfoText("x.hsw", record);
        const std::string tail = c.tail;
        // Both sizes are unsigned. If the text were shorter than the tail, the subtraction below
        // would wrap to a huge offset and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.micPosition << " " << c.frCompState;
    }
}

/*
 * Checks that settings survive a trip through their text file, that bad input falls back to the
 * caller's default, and that a file is replaced whole or not at all. The store tests write values
 * in memory, save or parse them, and read back with defaults that differ from what was stored, so
 * a refused value shows. The file tests go beneath the store: they fail a write halfway, then fork
 * real processes that are killed, or that compete, over one file in a temporary folder. Those
 * children share only the folder and its file locks with the test, and must end by a kill or by
 * _exit.
 */
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SettingsStore, EveryValueKindSurvivesSaveAndLoad) {
    TempFolder folder;
    SettingsStore store(folder / "sub" / "Kelvo.reg");
    // The space after each hex escape matters: such an escape takes in as many hex digits as
    // follow, so \xe9 directly before "bytes" would swallow the b.
    const std::string awkward = "C:\\\"quoted\" path\nwith\ttabs and \x01 control \xe9 bytes";
    store.WriteProfileInt("Devices", "PcmFormat", 5);
    store.WriteProfileInt("Settings", "PirTriggerPreDelaySamples", -2000);
    store.WriteProfileInt("Settings", "TranGenInvert pulse", 1); // a name with a space
    // The lowest int has no positive counterpart, so reading the digits first and negating
    // afterwards would overflow.
    store.WriteProfileInt("Settings", "Extremes", std::numeric_limits<int>::min());
    store.WriteProfileString("Devices", "MicCompPath", awkward);
    store.WriteProfileString("Devices", "Empty", "");
    store.WriteProfileFloat("Devices", "LineInFSmV", 1234.5678f);
    // This lies below the smallest normal float, about 1.18e-38, so it is stored as a subnormal.
    // The exact comparison after loading fails if any digit or bit is lost.
    store.WriteProfileFloat("Devices", "Tiny", -1.0e-38f);
    store.WriteProfileDouble("Settings", "EnvironmentSoundSpeed", 343.2112345678901);
    const unsigned char raw[3] = {0x00, 0xff, 0x7f};
    store.WriteProfileBinary("3E8", "WindowPlacement", raw, sizeof raw);
    ASSERT_TRUE(store.Save());

    // A second store on the same path can only have its values from the file, not from the memory
    // of the first.
    SettingsStore reread(store.File());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetProfileInt("Devices", "PcmFormat", 0), 5);
    EXPECT_EQ(reread.GetProfileInt("Settings", "PirTriggerPreDelaySamples", 0), -2000);
    EXPECT_EQ(reread.GetProfileInt("Settings", "TranGenInvert pulse", 0), 1);
    EXPECT_EQ(reread.GetProfileInt("Settings", "Extremes", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(reread.GetProfileString("Devices", "MicCompPath", "x"), awkward);
    EXPECT_EQ(reread.GetProfileString("Devices", "Empty", "x"), "");
    EXPECT_EQ(reread.GetProfileFloat("Devices", "LineInFSmV", 0), 1234.5678f);
    EXPECT_EQ(reread.GetProfileFloat("Devices", "Tiny", 0), -1.0e-38f);
    EXPECT_EQ(reread.GetProfileDouble("Settings", "EnvironmentSoundSpeed", 0), 343.2112345678901);
    SettingsStore::Binary bytes;
    ASSERT_TRUE(reread.GetProfileBinary("3e8", "windowplacement", bytes)); // case-insensitive like the registry
    EXPECT_EQ(bytes, SettingsStore::Binary({0x00, 0xff, 0x7f}));
    // Comparing the whole printed text also catches extra or altered entries that the lookups by
    // name would miss.
    EXPECT_EQ(reread.Print(), store.Print());
}

TEST(SettingsStore, FloatAndDoubleNeedTheirExactSize) {
    SettingsStore store;
    store.WriteProfileDouble("Devices", "LineInFSmV", 5.0);     // 8 bytes where a float is read
    store.WriteProfileFloat("Settings", "AcParRangeSec", 2.0f); // 4 bytes where a double is read
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    store.WriteProfileBinary("Devices", "Odd", five, sizeof five);
    store.WriteProfileInt("Devices", "AnInt", 7);
    store.WriteProfileString("Devices", "AText", "1.5");

    // The stored bytes encode 5.0 and the default is 1000, so neither a converted nor a truncated
    // value could pass for the default.
    EXPECT_EQ(store.GetProfileFloat("Devices", "LineInFSmV", 1000.0f), 1000.0f);
    EXPECT_EQ(store.GetProfileDouble("Settings", "AcParRangeSec", 9.0), 9.0);
    EXPECT_EQ(store.GetProfileFloat("Devices", "Odd", 3.0f), 3.0f);
    EXPECT_EQ(store.GetProfileDouble("Devices", "Odd", 3.0), 3.0);
    EXPECT_EQ(store.GetProfileFloat("Devices", "AnInt", 2.0f), 2.0f);   // another kind altogether
    EXPECT_EQ(store.GetProfileInt("Devices", "AText", 4), 4);
    EXPECT_EQ(store.GetProfileString("Devices", "AnInt", "d"), "d");
    EXPECT_EQ(store.GetProfileFloat("Devices", "Missing", 6.5f), 6.5f);
    EXPECT_EQ(store.GetProfileDouble("Missing", "LineInFSmV", 6.5), 6.5);
}

TEST(SettingsStore, DamagedLinesFallBackToDefaultsAndTheRestIsRead) {
    SettingsStore store;
    store.Parse("garbage before any section\n"
                "\"Orphan\" = int 3\n"
                "[Devices]\n"
                "\"PcmFormat\" = int 3\r\n"
                "\"Broken\" = int 12abc\n"
                "\"TooBig\" = int 99999999999\n"
                "\"NoKind\" = 5\n"
                "\"Unclosed = int 4\n"
                "\"BadHex\" = bin 00 zz\n"
                "\"ShortHex\" = bin 0\n"
                "\"BadEscape\" = str \"a\\q\"\n"
                "\"Trailing\" = str \"a\" junk\n"
                "\"StillDevices\" = int 8\n"
                "\"LineInFSmV\" = bin 00 00 7a 44 ; float 1000\n"
                "[\n"
                "\"Unplaced\" = int 9\n" // after a broken header its section is unknown: dropped
                "[Settings\n"
                "\xff\xfe binary noise \x00 here\n");
    EXPECT_EQ(store.GetProfileInt("Devices", "PcmFormat", 0), 3);
    // This entry follows the damaged lines, so finding it shows that they neither end the section
    // nor stop the parse.
    EXPECT_EQ(store.GetProfileInt("Devices", "StillDevices", 0), 8);
    // Read with the lowest byte first, 00 00 7a 44 is 0x447a0000: exponent 136 - 127 = 9 and
    // fraction 1.953125, and 512 * 1.953125 = 1000. The text after the semicolon does not spoil
    // the value.
    EXPECT_EQ(store.GetProfileFloat("Devices", "LineInFSmV", 0), 1000.0f);
    EXPECT_FALSE(store.Contains("Devices", "Unplaced"));
    // None of these lines holds -1, so that result can only be the default. TooBig is well formed
    // but exceeds a 32-bit int, and must be dropped rather than wrapped or clamped.
    for (const char* name : {"Orphan", "Broken", "TooBig", "NoKind", "Unclosed", "BadHex", "ShortHex"})
        EXPECT_EQ(store.GetProfileInt("Devices", name, -1), -1) << name;
    for (const char* name : {"BadEscape", "Trailing"})
        EXPECT_EQ(store.GetProfileString("Devices", name, "default"), "default") << name;
    // The three are PcmFormat, StillDevices and LineInFSmV. The count catches a rejected line kept
    // under another section or as another kind, where the lookups above would not see it.
    EXPECT_EQ(store.ValueCount(), 3u);
}

TEST(SettingsStore, MissingFileLoadsEmptyAndDefaultPathFollowsXdg) {
    TempFolder folder;
    SettingsStore store(folder / "absent.reg");
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(store.ValueCount(), 0u);

    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer is only tested for null, which tells a variable that was unset from one that was
    // empty.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(SettingsStore::DefaultPath("KelvoSoftware", "Kelvo"), "/tmp/xdg-here/KelvoSoftware/Kelvo.reg");
    // An empty variable counts as unset, so the path must come from HOME and .config.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsStore::DefaultPath("KelvoSoftware", "Dunx"), "/home/someone/.config/KelvoSoftware/Dunx.reg");
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntact) {
    TempFolder folder;
    const auto file = folder / "Kelvo.reg";
    WriteWholeFile(file, "old content");

    EXPECT_FALSE(WriteFileAtomically(file, [](std::ostream& out) {
        out << "half of the new";
        return false; // fails before the rename
    }));
    EXPECT_EQ(ReadWholeFile(file), "old content");
    // The one entry is the old file itself; the empty braces make the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "temporary file left";

    EXPECT_TRUE(WriteFileAtomically(file, [](std::ostream& out) {
        out << "new content";
        return true;
    }));
    EXPECT_EQ(ReadWholeFile(file), "new content");
}

TEST(AtomicFile, SaveIntoAnUnwritablePlaceFailsWithoutHarm) {
    TempFolder folder;
    WriteWholeFile(folder / "blocker", "a file where a folder should be");
    // A regular file stands where the parent folder should be, so the save fails even for a user
    // whom permissions would not stop.
    SettingsStore store(folder / "blocker" / "Kelvo.reg");
    store.WriteProfileInt("Devices", "PcmFormat", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadWholeFile(folder / "blocker"), "a file where a folder should be");
}

// Ends the given processes when the test leaves, also on a failed assertion.
struct KilledAtEnd {
    // Holds only children not yet waited for. Once a child is reaped its number may be given to an
    // unrelated process, which the destructor would then kill.
    std::vector<pid_t> children;
    ~KilledAtEnd() {
        for (const pid_t child : children) {
            // The kill must come before the wait: some children loop or pause for good, and
            // waiting first would never return. Once the wait is over the child's descriptors are
            // closed and its locks released.
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
};

// Saves killed while they write leave their temporaries; the next load removes those, and
// only those: not a save in progress (its lock held), not another program's, not a file
// that merely resembles one.
TEST(AtomicFile, LoadRemovesTheTemporariesOfKilledSavesOnly) {
    TempFolder folder;
    const auto file = folder / "Tarvi.reg";
    SettingsStore store(file);
    for (int i = 0; i < 400; ++i) store.WriteProfileInt("Settings", "Value" + std::to_string(i), i);
    ASSERT_TRUE(store.Save());
    constexpr int kKilledSaves = 3;
    for (int run = 0; run < kKilledSaves; ++run) {
        // The child says through the pipe that it holds its temporary and has written part of
        // it; it is killed then, not after a guessed time.
        int halfway[2];
        ASSERT_EQ(pipe(halfway), 0);
        // Output still buffered here would be copied into the child and could appear twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(halfway[0]);
            WriteFileAtomically(file, [&](std::ostream& out) {
                // Without the flush the text could still sit in the stream's buffer when the
                // parent is told that the temporary has been written.
                out << "[Settings]\n" << std::flush;
                if (write(halfway[1], "w", 1) == 1)
                    for (;;) pause();
                return false;
            });
            // Leaves without running destructors or the rest of the test, which the child would
            // otherwise carry on as a second copy.
            _exit(0);
        }
        // Being local to the loop body, this kills and reaps the child at the end of each run, so
        // no saver is alive when the temporaries are counted.
        KilledAtEnd killed{{child}};
        // While the parent kept its own writing end open, the read below would never see the end
        // of the pipe if the child died early, and would hang.
        close(halfway[1]);
        char writing = 0;
        const bool halfWritten = read(halfway[0], &writing, 1) == 1; // 0 when the child ended instead
        close(halfway[0]);
        ASSERT_TRUE(halfWritten) << "save " << run + 1 << " ended before it wrote its temporary";
    }
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        temporaries += entry.path().filename().string().rfind("Tarvi.reg.tmp-", 0) == 0;
    ASSERT_EQ(temporaries, kKilledSaves) << "each killed save leaves its temporary";

    const auto live = folder / "Tarvi.reg.tmp-Ab3xYz";
    // Each name misses the pattern in one way: another file's prefix, eight characters after the
    // dash instead of six, or no temporary suffix at all.
    const auto others = {folder / "Kelvo.reg.tmp-q1w2e3", folder / "Tarvi.reg.tmp-toolong1", folder / "Tarvi.reg.bak"};
    WriteWholeFile(live, "a save in progress");
    for (const auto& path : others) WriteWholeFile(path, "not ours");
    const int held = ::open(live.c_str(), O_RDONLY);
    // A flock belongs to the opened file, not to the process, so a separate open during the load
    // below meets it as held even within this process. The descriptor must stay open until the
    // load is done.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    SettingsStore loaded(file);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetProfileInt("Settings", "Value399", 0), 399);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    // A folder is listed in no particular order. Sorted by bytes, the capital A comes before the
    // small t.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Kelvo.reg.tmp-q1w2e3", "Tarvi.reg", "Tarvi.reg.bak",
                                              "Tarvi.reg.tmp-Ab3xYz", "Tarvi.reg.tmp-toolong1"}));
    ::close(held);
}

// A copy of the program that starts (and so loads) while another saves must never take the
// live save's temporary for a dead one and remove it: that save would be lost. Several
// saving processes meet two that do nothing but remove temporaries, so that a moment in which
// a temporary can be seen unlocked is met many times.
TEST(AtomicFile, SavesBesideLoadsAllSucceed) {
    TempFolder folder;
    const auto file = folder / "Tarvi.reg";
    // Declared after the folder and so destroyed before it: the endless children are dead by the
    // time the folder goes.
    KilledAtEnd loaders;
    for (int i = 0; i < 2; ++i) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (;;) RemoveStaleTemporaries(file);
        loaders.children.push_back(child);
    }
    constexpr int kSavers = 4, kSavesEach = 150;
    KilledAtEnd savers;
    for (int i = 0; i < kSavers; ++i) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (int save = 0; save < kSavesEach; ++save)
                failed += !WriteFileAtomically(file, [](std::ostream& out) { return bool(out << "saved\n"); });
            // An exit status keeps only eight bits, so the saves of one child must stay below 256;
            // 256 failures would read as 0.
            _exit(failed);
        }
        savers.children.push_back(child);
    }
    int failed = 0;
    for (const pid_t saver : savers.children) {
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        // A saver that died by a signal reports no count, so all 150 of its saves are taken as
        // failed.
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : kSavesEach;
    }
    // These children are already reaped, so their numbers must not reach the destructor's kill.
    savers.children.clear();
    EXPECT_EQ(failed, 0) << "saves that failed of " << kSavers * kSavesEach;
    // All savers write the same text, so whichever rename comes last, anything else here means a
    // partial or mixed file.
    EXPECT_EQ(ReadWholeFile(file), "saved\n");
}

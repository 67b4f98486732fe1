// tests/directivity/ReaderMutationTest.cpp — the directivity file reader in the seeded damage
// sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "TurntableTestSupport.h"
#include "core/PirFile.h"
#include "directivity/DirectivityData.h"
#include "directivity/Et250Link.h"
#include "directivity/GroupExport.h"
#include "directivity/SeriesPirFile.h"
#include "directivity/TurntableControl.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// A small set: a few angles on a short list, one set with user info and one without.
std::string ValidFile(const TempFolder& folder, const std::string& name, float low, float high, int step,
                      const std::string& info) {
    // Seven angles, from three steps below zero to three above: step 10 gives -30 to 30, step 30
    // gives -90 to 90. The bytes come from the set's own Save, so a seed follows the format
    // whenever the writer changes.
    CDirectivityData set;
    set.SelectBands(low, high);
    for (int a = -step * 3; a <= step * 3; a += step)
        set.AddCurve(static_cast<float>(a), std::vector<float>(set.FrequencyCount(), -0.1f * std::abs(a)));
    set.UserInfo = info;
    const auto path = folder / name;
    set.Save(path.string());
    return ReadWholeFile(path);
}

// The set's exports, written into `folder` and read back into `texts`.
void ExportSet(const CDirectivityData& set, const TempFolder& folder, std::vector<std::string>* texts) {
    // Takes up the messages of the exports, which are not what the callers count.
    RecordingMessages quiet;
    using Export = bool (CDirectivityData::*)(const std::string&) const;
    // The six exports share one signature, so a table of member pointers runs them all through the
    // same steps.
    for (Export e : {&CDirectivityData::ExportPolar3Text, &CDirectivityData::ExportPolar1Text,
                     &CDirectivityData::ExportDiText, &CDirectivityData::ExportPolar3Csv,
                     &CDirectivityData::ExportPolar1Csv, &CDirectivityData::ExportDiCsv}) {
        const auto path = folder / "export.txt";
        // Removes the file of the export before, so the text read back can only come from the one
        // just run.
        std::filesystem::remove(path);
        if ((set.*e)(path.string()))
            texts->push_back(ReadWholeFile(path));
    }
}

// What the views and exports rely on in an accepted set.
std::string CheckSet(const CDirectivityData& set) {
    // Angles and curves are parallel lists, so their sizes must agree before either is indexed by
    // the other.
    if (set.AngleCount() < 1 || set.AngleCount() > kMaxDirectivityAngles ||
        static_cast<int>(set.Curves.size()) != set.AngleCount())
        return "accepted an angle count the slots cannot hold";
    for (const auto& curve : set.Curves)
        if (static_cast<int>(curve.size()) != set.FrequencyCount())
            return "a curve of another length than the frequency list";
    // Positions are indices into the frequency list. One read from a damaged file would make the
    // views and exports reach outside the curves.
    for (int i = 0; i < set.ThirdOctaveCount; ++i)
        if (set.ThirdOctavePositions[i] < 0 || set.ThirdOctavePositions[i] >= set.FrequencyCount())
            return "a third-octave position outside the list";
    for (int i = 0; i < set.OctaveCount; ++i)
        if (set.OctavePositions[i] < 0 || set.OctavePositions[i] >= set.FrequencyCount())
            return "an octave position outside the list";
    // An empty polar is allowed, for a band that has none; one that is present needs a level for
    // each angle.
    for (int i = 0; i < set.ThirdOctaveCount; ++i)
        if (!set.Polar[i].empty() && static_cast<int>(set.Polar[i].size()) != set.AngleCount())
            return "a polar curve of another length than the angles";
    return {};
}

} // namespace

TEST(DirectivityReaderMutations, DirectivityFile) {
    TempFolder folder;
    ReaderCase row;
    row.name = "directivity .dpf";
    row.seeds = {ValidFile(folder, "a.dpf", 900, 1300, 10, "front baffle"), ValidFile(folder, "b.dpf", 100, 130, 30, "")};
    row.headerBytes = 48;
    // The counter lives in the lambda and gives each input a file of its own, m0.dpf, m1.dpf and
    // so on, so no input is read from the remains of another.
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("m" + std::to_string(count++) + ".dpf")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        CDirectivityData set;
        // A marker: Load must not replace the name, nor add angles or frequencies, before it has
        // accepted the whole file.
        set.FileName = "kept.dpf";
        ReadOutcome outcome;
        outcome.accepted = set.Load(path, kDirectivitySpherical);
        if (!outcome.accepted) {
            if (set.FileName != "kept.dpf" || set.AngleCount() != 0 || set.FrequencyCount() != 0)
                outcome.problem = "a refused file changed the set";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = CheckSet(set);
        // The exports index through the positions and sizes just checked, so they run only on a
        // set that passed.
        if (outcome.problem.empty())
            ExportSet(set, folder, &outcome.texts);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

namespace {

// A series response's consumers: the group export's curve, whole and gated, as a text file,
// and the directivity data built of it with every export of the set.
void UseSeriesResponse(const std::string& path, const TempFolder& folder, std::vector<std::string>* texts) {
    RecordingMessages quiet;
    for (bool gated : {false, true}) {
        GroupExportOptions options;
        options.Gated = gated;
        options.GateLength = 128;
        FrCurve curve;
        const auto written = folder / "group.txt";
        // A response too short for its gate gives no curve. That is a valid outcome here, and
        // simply adds no text.
        if (ComputeGroupResponse(path, options, &curve) && WriteFrTextFile(written.string(), curve))
            texts->push_back(ReadWholeFile(written));
    }
    CDirectivityData set;
    set.SelectBands(100, 20000);
    // The same file stands for both angles, since the aim is to carry its samples through the set
    // and not to get a meaningful pattern. A refused read ends the work before the polars are
    // computed.
    for (float angle : {0.0f, 10.0f})
        if (!set.ReadPirFile(path, angle, DirectivityGate{}))
            return;
    set.ComputeBandPolars(true, kDirectivitySpherical);
    ExportSet(set, folder, texts);
}

}  // namespace

// A series response: what the directivity data and the group export read of each angle.
TEST(DirectivityReaderMutations, SeriesResponse) {
    TempFolder folder;
    // One impulse a third of the way in: sample 341 of 1024, sample 33 of 100. Both seeds use the
    // same path, which works because the bytes are read back before the next call overwrites it.
    auto valid = [&folder](int count, int rate, const std::string& note) {
        PirHeader header = NewDocumentHeader(rate, true, 12.5f);
        header.NumSamples = count;
        std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
        x[static_cast<std::size_t>(count / 3)] = 0.75f;
        const auto path = folder / "seed.pir";
        {
            std::ofstream out(path, std::ios::binary);
            WritePirFile(out, header, x.data(), note);
        }
        return ReadWholeFile(path);
    };
    ReaderCase row;
    row.name = "series .pir";
    row.seeds = {valid(1024, 48000, "front"), valid(100, 44100, "")};
    row.headerBytes = 80;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("m" + std::to_string(count++) + ".pir")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        PirHeader header{};
        // -7 is a count no accepted file can have. With the one sample below it shows whether a
        // refused file has touched the caller's data.
        header.NumSamples = -7;
        std::vector<float> samples{1.0f};
        ReadOutcome outcome;
        outcome.accepted = ReadSeriesPirFile(path, &header, &samples);
        if (!outcome.accepted) {
            if (header.NumSamples != -7 || samples.size() != 1)
                outcome.problem = "a refused file changed the caller's record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        // The header's count and the vector's size must agree, as later code may take its loop
        // limit from either of them.
        if (header.NumSamples < 1 || header.NumSamples > kPirMaxSamples || header.SampleRate < 1 ||
            static_cast<int>(samples.size()) != header.NumSamples)
            outcome.problem = "accepted a sample count or rate a spectrum cannot use";
        for (float v : samples)
            if (!std::isfinite(v))
                outcome.problem = "accepted a sample that is not a number";
        if (outcome.problem.empty())
            UseSeriesResponse(path, folder, &outcome.texts);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The position goes out with its highest byte first: 1234 is 0x04D2 and becomes 00 00 04 D2.
// Shifting the unsigned copy gives negative positions their two's complement bytes, so -3599
// becomes FF FF F1 F1.
Bytes StatusBytes(std::uint8_t state, std::int32_t position, std::uint8_t moving) {
    const auto p = static_cast<std::uint32_t>(position);
    return {state, static_cast<std::uint8_t>(p >> 24), static_cast<std::uint8_t>(p >> 16),
            static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p), moving, 0};
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The move planning from a reported position: every target in range gives the shorter way
// round, which lands on the target (whole turns aside) within the half degree it ignores.
std::string PlanProblem(std::int32_t position) {
    // The angles sit at and next to the places where the shorter way round changes side, at both
    // ends of the range and around zero.
    for (int angle : {-360, -359, -181, -180, -90, -1, 0, 1, 90, 179, 180, 181, 359, 360}) {
        TurntableMove move;
        const int code = PlanTurntableMove(angle, position, &move);
        if (code != kEt250Ok) {
            // Out of range is a proper answer, as the position may be any 32-bit number; any other
            // code is a problem.
            if (code != kEt250OutOfRange)
                return "the planning answered code " + std::to_string(code);
            continue;
        }
        if (!move.Send)
            continue;
        // The shorter way round is never more than half a turn, which is 1800 tenths of a degree.
        if (move.Tenths < 0 || move.Tenths > 1800)
            return "a move of " + std::to_string(move.Tenths) + " tenths from " + std::to_string(position);
        // Summed in 64 bits, because a damaged position can lie close to the 32-bit limits and the
        // move would overflow there.
        const std::int64_t end = std::int64_t{position} + (move.Positive ? move.Tenths : -move.Tenths);
        std::int64_t miss = (end - std::int64_t{angle} * 10) % 3600;
        // Distance on a circle: a remainder of 3598 or -3598 tenths is only 2 tenths away from the
        // target, not 3598.
        miss = std::min(std::abs(miss), 3600 - std::abs(miss));
        if (miss > 5)
            return "a move from " + std::to_string(position) + " to " + std::to_string(angle) + " degrees misses by " +
                   std::to_string(miss) + " tenths";
    }
    return {};
}

}  // namespace

// The turntable's replies as damaged input: identification, information, status and
// acknowledge, any bytes of any length, through the link's reply parsers and, for a status
// the link accepts, the move planning. A reply from a foreign sender must never be taken
// for the device's. Silence (an empty reply) is the link test's own case and is not asked
// here: each would wait out the reply timeout.
TEST(DirectivityReaderMutations, TurntableReplies) {
    // One port number serves both ends: the link binds it at the program's address and connects to
    // it at the turntable's.
    const int port = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
    ASSERT_GE(port, 0);
    ScriptedPeer device(port);
    UdpSocket link;
    ASSERT_TRUE(link.Create() && link.Bind(kProgramAddress, port) && link.Connect(kTurntableAddress, port));
    // The opening tests need a second port, since the link keeps the first one bound for the whole
    // test.
    const int openPort = FindFreeUdpPort(kProgramAddress, kTurntableAddress);
    ASSERT_GE(openPort, 0);
    ScriptedPeer openingDevice(openPort);
    UdpSocket foreign;
    ASSERT_TRUE(foreign.Create() && foreign.Bind("127.0.0.3", 0));

    const Bytes identification = BytesOf(std::string(kEt250Identification) + std::string(4, '\0'));
    const Bytes information(kEt250InformationLength, 0x21);
    const Bytes status = StatusBytes(kEt250StateMotion, 1234, 1);
    const Bytes acknowledge = {'3', 0};

    ReaderCase row;
    row.name = "turntable replies";
    row.seeds = {AsString(identification), AsString(information), AsString(status),
                 AsString(StatusBytes(kEt250StateStopped, -3599, 0)), AsString(acknowledge)};
    row.headerBytes = 8;
    // An empty reply returns before the counter moves, so the foreign case falls on every tenth
    // reply that is really sent.
    row.read = [&, count = 0](const std::string& text) mutable {
        ReadOutcome outcome;
        if (text.empty())
            return outcome;
        const Bytes reply(text.begin(), text.end());
        if (count++ % 10 == 9) {
            // From a foreign sender, ahead of the device's own status reply: only the device counts.
            foreign.SendTo(kProgramAddress, port, reply.data(), reply.size());
            device.Queue(status);
            // 9 and -1 differ from the 1 and 1234 of the true status, so outputs left unwritten
            // fail the check as well.
            std::uint8_t moving = 9;
            std::int32_t position = -1;
            if (Et250GetStatus(link, &moving, &position) != kEt250Ok || position != 1234 || moving != 1)
                outcome.problem = "a foreign reply was taken for the device's status";
            return outcome;
        }
        std::uint8_t moving = 9;
        std::int32_t position = 0;
        // One reply is queued for each request. The same bytes go first to the status parser and
        // then to the one for the acknowledge.
        device.Queue(reply);
        const int statusCode = Et250GetStatus(link, &moving, &position);
        device.Queue(reply);
        const int ackCode = Et250RotatePositive(link, 100);
        for (int code : {statusCode, ackCode})
            if (code != kEt250Ok && code != kEt250NoReply && code != kEt250BadReply)
                outcome.problem = "a reply answered code " + std::to_string(code);
        int openCodes[2];
        // Opening takes two replies, identification and then information. Round 0 damages the
        // first and keeps the second good; round 1 does the reverse, so the damaged bytes reach
        // both parsers.
        for (int asInformation : {0, 1}) {
            openingDevice.Queue(asInformation ? identification : reply);
            openingDevice.Queue(asInformation ? reply : information);
            UdpSocket opened;
            openCodes[asInformation] =
                Et250Open(opened, kProgramAddress, kTurntableAddress, openPort, kEt250Identification);
            // A caller judges by the code alone, so a failed open must not leave a socket open,
            // nor a good one leave it closed.
            if (opened.IsOpen() != (openCodes[asInformation] == kEt250Ok))
                outcome.problem = "an open left the socket in the other state than its code says";
            opened.Close();
            if (openCodes[asInformation] == kEt250BadReply) {
                // Refused at the identification: the information reply still waits; ask it away.
                UdpSocket asker;
                std::uint8_t left[kEt250ReplyCapacity];
                // A request from a separate socket makes the device give up the waiting reply.
                // Left in the queue, it would answer the next round's first request and shift all
                // replies after it by one.
                if (asker.Create() && asker.Bind(kProgramAddress, 0) &&
                    asker.SendTo(kTurntableAddress, openPort, kEt250InformationRequest, 5))
                    asker.Receive(left, sizeof left, 1000);
            }
        }
        // Accepted means that at least one of the four uses took the bytes; a damaged status may
        // still pass as an acknowledge.
        outcome.accepted = statusCode == kEt250Ok || ackCode == kEt250Ok || openCodes[0] == kEt250Ok ||
                           openCodes[1] == kEt250Ok;
        if (statusCode == kEt250Ok) {
            // The first byte is the state, and it exists because empty replies returned early. A
            // stopped state has to win over whatever the moving byte says.
            if (moving != 0 && reply[0] == kEt250StateStopped)
                outcome.problem = "a stopped table reported as moving";
            if (outcome.problem.empty())
                outcome.problem = PlanProblem(position);
            outcome.texts.push_back(CEt250Link::StatusText(statusCode));
        }
        return outcome;
    };
    ExpectReaderSurvivesMutations(row, 600);
}

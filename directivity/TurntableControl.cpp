// directivity/TurntableControl.cpp — move arithmetic and the two drivers.
#include "directivity/TurntableControl.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "ui/ProcessRunner.h"

namespace {

// Turns the table to an absolute angle, or declares its present position zero, through either an
// outside program or the network link. For the link, MoveTurntableTo waits for standstill, has
// PlanTurntableMove convert the angle into a relative move in tenths of a degree, sends it and
// waits again. The outside program gets the absolute angle and does its own positioning. Both ways
// report 0 for success and a nonzero code otherwise, which TurntableFailureText puts into words.
constexpr int kFullTurn = 3600; // tenths
constexpr int kHalfTurn = 1800;

int RunDriver(const TurntableProgramRunner& runner, const std::vector<std::string>& arguments,
              const std::string& folder) {
    // Reads the first argument, the program path, so the vector must not be empty.
    if (arguments.front().empty())
        return kTurntableDriverNotStarted;
    const int status = runner(arguments, folder);
    if (status == kProgramNotStarted || status == 127) // 127: the program could not be executed
        return kTurntableDriverNotStarted;
    return status == 0 ? kEt250Ok : kTurntableDriverFailed;
}

int WaitUntilStill(CEt250Link& link, std::int32_t* position) {
    std::uint8_t moving = 0;
    const int code = link.WaitForStop(&moving, position);
    if (code != kEt250Ok)
        return code;
    // The wait can return without an error while the table still turns; that becomes a failure
    // code here.
    return moving ? kEt250StillMoving : kEt250Ok;
}

} // namespace

TurntableProgramRunner PlainProgramRunner() {
    return [](const std::vector<std::string>& arguments, const std::string& folder) {
        return RunProgramAndWait(arguments, folder, false);
    };
}

bool IsTurntableAngleInRange(int angleDegrees) { return angleDegrees >= -360 && angleDegrees <= 360; }

int PlanTurntableMove(int angleDegrees, int position, TurntableMove* move) {
    *move = {};
    // Both ends within one turn keep every difference below within two turns.
    if (!IsTurntableAngleInRange(angleDegrees) || position < -kEt250PositionLimit || position > kEt250PositionLimit)
        return kEt250OutOfRange;
    // Target and position are both brought to a count from zero upwards before they are compared:
    // -90 degrees becomes -900 and then 2700.
    int target = angleDegrees * 10;
    if (target < 0)
        target += kFullTurn;
    if (position < 0)
        position += kFullTurn;
    int difference = target - position;
    // The second test catches a table just below a full turn: position 3597 is 0.3 degrees from
    // target 0, though the plain difference is -3597.
    if (std::abs(difference) < 5 || (target == 0 && position > kFullTurn - 5))
        return kEt250Ok;
    // Takes the shorter way across zero: from 3500 to 100 the difference of -3400 becomes +200, a
    // positive turn of 20 degrees. A difference of exactly 1800 either way is left as it is.
    if (difference > kHalfTurn)
        difference -= kFullTurn;
    if (difference < -kHalfTurn)
        difference += kFullTurn;
    if (difference < -kFullTurn || difference > kFullTurn)
        return kEt250OutOfRange;
    move->Send = true;
    move->Positive = difference > 0;
    move->Tenths = std::abs(difference);
    return kEt250Ok;
}

std::vector<std::string> DriverMoveArguments(const std::string& path, int angleDegrees) {
    return {path, std::to_string(angleDegrees)};
}

std::vector<std::string> DriverZeroArguments(const std::string& path) { return {path, "-r"}; }

// The error_code overload reports a file system failure as a false result instead of throwing.
std::string DriverFolderOf(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return {};
    return std::filesystem::path(path).parent_path().string();
}

int MoveTurntableTo(const TurntableDriver& driver, int angleDegrees, CEt250Link& link,
                    const TurntableProgramRunner& runner) {
    // Every type other than the network driver is handled as an outside program.
    if (driver.DriverType != kTurntableNetworkDriver)
        return RunDriver(runner, DriverMoveArguments(driver.DriverPath, angleDegrees), driver.DriverFolder);
    if (!link.IsOpen())
        return kTurntableNotInitialized;
    if (!IsTurntableAngleInRange(angleDegrees))
        return kEt250OutOfRange;
    std::int32_t position = 0;
    // The move is relative, so a position read while the table still turns would send it to the
    // wrong angle.
    int code = WaitUntilStill(link, &position);
    if (code != kEt250Ok)
        return code;
    TurntableMove move;
    code = PlanTurntableMove(angleDegrees, position, &move);
    // Already being within half a degree also leaves here, with code 0 and nothing sent.
    if (code != kEt250Ok || !move.Send)
        return code;
    code = move.Positive ? Et250RotatePositive(link.Socket(), move.Tenths)
                         : Et250RotateNegative(link.Socket(), move.Tenths);
    if (code != kEt250Ok)
        return code;
    return WaitUntilStill(link, &position);
}

int SetTurntableZero(const TurntableDriver& driver, CEt250Link& link, const TurntableProgramRunner& runner) {
    if (driver.DriverType != kTurntableNetworkDriver)
        return RunDriver(runner, DriverZeroArguments(driver.DriverPath), driver.DriverFolder);
    if (!link.IsOpen())
        return kTurntableNotInitialized;
    return Et250SetZero(link.Socket());
}

std::string TurntableFailureText(int code) {
    switch (code) {
    case kTurntableNotInitialized: return "Driver not initialized!";
    case kTurntableDriverNotStarted: return "Cant execute turntable driver!";
    case kTurntableDriverFailed: return "The turntable driver program failed!";
    // Codes not listed above are taken as the link's own, so a new failure code of this module
    // needs its own case.
    default: return CEt250Link::StatusText(code);
    }
}

bool IsExecutableFile(const std::string& path) {
    std::error_code error;
    // Directories usually carry the execute permission too, so the regular file test is needed
    // beside it.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

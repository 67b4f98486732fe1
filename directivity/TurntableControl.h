// directivity/TurntableControl.h — turning the table to an absolute angle and making the
// current position zero, through the network link or an outside driver program (no wx).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "directivity/Et250Link.h"

inline constexpr int kTurntableOutsideDriver = 0;
inline constexpr int kTurntableNetworkDriver = 1;

// Failures of the moves beside the link's own codes.
inline constexpr int kTurntableNotInitialized = -1;
inline constexpr int kTurntableDriverNotStarted = -2;
inline constexpr int kTurntableDriverFailed = -3;

// Which driver turns the table; the folder is the outside program's working folder.
struct TurntableDriver {
    int DriverType = kTurntableOutsideDriver;
    std::string DriverPath;
    std::string DriverFolder;
};

// Runs an argument vector in a folder to its end; returns the exit status as
// RunProgramAndWait does. A window passes one that keeps its events flowing.
using TurntableProgramRunner = std::function<int(const std::vector<std::string>& arguments, const std::string& folder)>;
TurntableProgramRunner PlainProgramRunner();

// The relative move from `position` (tenths, as the turntable reports it) to the absolute
// `angleDegrees`: the shorter way round (half a turn exactly goes the positive way from
// below and the negative way from above), no move within half a degree. Returns 0 and fills
// `move`, or kEt250OutOfRange for a target beyond one turn or a position beyond
// kEt250PositionLimit either way (any int32 is safe to pass).
struct TurntableMove {
    bool Send = false;  // false: already there
    bool Positive = true;
    int Tenths = 0;
};
int PlanTurntableMove(int angleDegrees, int position, TurntableMove* move);
// Refuses a target beyond one turn either way before anything is asked of the table.
bool IsTurntableAngleInRange(int angleDegrees);

// The outside driver's command lines: [path, angle] and [path, "-r"].
std::vector<std::string> DriverMoveArguments(const std::string& path, int angleDegrees);
std::vector<std::string> DriverZeroArguments(const std::string& path);
// The folder of the driver program ("" when the path names no existing file).
std::string DriverFolderOf(const std::string& path);

// Turns to `angleDegrees` and waits until the table stands still. Returns 0 on success,
// otherwise a link code or one of the failures above. A table still turning after the last
// wait, and a driver program that fails or is killed, are failures: what was measured next
// would otherwise be filed under an angle the table is not at.
int MoveTurntableTo(const TurntableDriver& driver, int angleDegrees, CEt250Link& link,
                    const TurntableProgramRunner& runner);
int SetTurntableZero(const TurntableDriver& driver, CEt250Link& link, const TurntableProgramRunner& runner);

// The message of a failed move or set zero.
std::string TurntableFailureText(int code);

// The browse dialog takes only a program the system can start.
bool IsExecutableFile(const std::string& path);

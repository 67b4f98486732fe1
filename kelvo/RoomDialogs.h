// kelvo/RoomDialogs.h — hands the impulse-response view and the main frame the openers of
// the intelligibility windows; the program calls it once before the frame is built.
#pragma once

void RegisterKelvoRoomDialogs();

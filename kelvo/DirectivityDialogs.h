// kelvo/DirectivityDialogs.h — the turntable and directivity windows that Kelvo registers.
#pragma once

void RegisterKelvoDirectivityDialogs();

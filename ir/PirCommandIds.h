// ir/PirCommandIds.h — command ids of the impulse-response mode's menus that its view handles;
// the program's menus carry the same ids.
#pragma once

inline constexpr int kFramePirInvert = 32803;
inline constexpr int kFramePirRotateAtCursor = 32804;
inline constexpr int kFramePirRemoveDc = 32770;
inline constexpr int kFramePirTruncate = 37858;
inline constexpr int kFramePirScaleAmplitude = 185;
inline constexpr int kFramePirResample = 37856;
inline constexpr int kFramePirSignalRecord = 37852;
inline constexpr int kFramePirEtc = 32828;
inline constexpr int kFramePirStepResponse = 183;
inline constexpr int kFramePirFileInfo = 190;
inline constexpr int kFramePirSmoothedFr = 32836;
inline constexpr int kFramePirDualGatedFr = 37785;

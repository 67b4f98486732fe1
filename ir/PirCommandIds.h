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
// Intelligibility and modulation-transfer analyses: the view checks the response, then
// runs the window the program registered for the command (ir/PirAnalysisOpeners.h).
inline constexpr int kFramePirMtf = 32832;
inline constexpr int kFramePirSti = 32833;
inline constexpr int kFramePirRasti = 32834;
inline constexpr int kFramePirStipa = 37901;
inline constexpr int kFramePirStitel = 37902;
inline constexpr int kFramePirSmoothedFr = 32836;
inline constexpr int kFramePirDualGatedFr = 37785;
// Decay analyses: the burst decay needs an impulse response, the cumulative spectrum takes
// any record (a signal record gives its STF form).
inline constexpr int kFramePirCsd = 32835;
inline constexpr int kFramePirBurstDecay = 37756;

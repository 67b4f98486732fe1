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
// Room-acoustic analyses: no record-kind check, the registered window runs at once.
inline constexpr int kFramePirEnergyDecay = 32831;
inline constexpr int kFramePirIso3382GraphOctave = 37826;
inline constexpr int kFramePirIso3382TableOctave = 37825;
inline constexpr int kFramePirIso3382GraphThird = 37829;
inline constexpr int kFramePirIso3382TableThird = 37828;
inline constexpr int kFramePirIso3382Setup = 37814;
inline constexpr int kFramePirSmoothedFr = 32836;
inline constexpr int kFramePirDualGatedFr = 37785;
inline constexpr int kFramePirScaleModel = 37857;
// Spatial parameters: the stored pair's window or the measurement, as the program registered.
inline constexpr int kFramePirSpatialParameters = 37830;
inline constexpr int kFramePirDftFr = 32822;
// The opener key of a signal record's "Spectrum" window (its dialog number): 32836 and 32822
// open it for a signal record, before their impulse-response windows.
inline constexpr int kPirRecordSpectrumWindow = 283;
// The frequency response with distortion of a sweep response (also Shift+F12 on the graph).
inline constexpr int kFramePirFrDistortion = 37803;
// Decay analyses: the burst decay needs an impulse response, the cumulative spectrum takes
// any record (a signal record gives its STF form).
inline constexpr int kFramePirCsd = 32835;
inline constexpr int kFramePirBurstDecay = 37756;
// The turntable's setup, opened from the view when the program registered it.
inline constexpr int kFramePirRotatingTurntable = 37877;
// Recording a series of responses over angles, and exporting the series' frequency responses.
inline constexpr int kFramePirSeriesRecord = 37871;
inline constexpr int kFramePirSeriesFrExport = 37876;

// kelvo/AnalyzerMode.h — makes the spectrum analyser one of Kelvo's modes: its view's
// menus join the analyser's menu bar, and linking this keeps the view's class registered
// for the frame's mode switch.
#pragma once

void RegisterAnalyzerMode();

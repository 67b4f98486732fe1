// tarvi/VoltageStepOverlayDlg.cpp
#include "tarvi/VoltageStepOverlayDlg.h"

#include "steppedsine/TarviOverlayList.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/VoltageStepGraphWindow.h"

// Supplies the overlay dialog's repaint callback and its colours, both coping with a null graph.
// The callback keeps the raw pointer, so the graph must outlive it.
std::function<void()> RedrawGraphOf(CVoltageStepGraphWindow* graph) {
    return [graph] {
        if (graph)
            graph->Redraw();
    };
}

GraphColors VoltageStepOverlayColors(const CVoltageStepGraphWindow* graph) {
    return OverlayColorsOf(graph ? graph->ColorSet()
                                 : (tarvi::GetIsBWBkgColor() ? *tarvi::GetBwGraphColors() : *tarvi::GetGraphColors()));
}

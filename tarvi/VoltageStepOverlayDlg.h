// tarvi/VoltageStepOverlayDlg.h — the overlay-manager dialog of a graph against voltage
// or level: the overlays of one kind of record, named by file, in the colours the graph draws
// with. Each measurement gives only its record, its overlay list, its title and its id.
#pragma once

#include "steppedsine/SweepOverlayList.h"
#include "ui/OverlayManagerDlg.h"

#include <wx/sizer.h>

#include <functional>
#include <vector>

class CVoltageStepGraphWindow;

// The graph repaints after each change to the overlays; without a graph nothing does.
std::function<void()> RedrawGraphOf(CVoltageStepGraphWindow* graph);
// The graph's own colours, or Tarvi's current set when there is no graph.
GraphColors VoltageStepOverlayColors(const CVoltageStepGraphWindow* graph);

// Holds the adapter and the colours so that they exist before the dialog that uses them.
template <class Record>
struct VoltageStepOverlayListHolder {
    VoltageStepOverlayListHolder(const Record& current, std::vector<Record>& list, CVoltageStepGraphWindow* graph)
        : overlays(current, list, RedrawGraphOf(graph)) {}
    SweepOverlayListAdapter<Record> overlays;
    GraphColors colors{};
};

template <class Record>
class CVoltageStepOverlayDlg : private VoltageStepOverlayListHolder<Record>, public COverlayManagerDlg {
protected:
    CVoltageStepOverlayDlg(wxWindow* parent, int dialogId, const wxString& title, const Record& current,
                           std::vector<Record>& list, CVoltageStepGraphWindow* graph)
        : VoltageStepOverlayListHolder<Record>(current, list, graph),
          COverlayManagerDlg(parent, dialogId, title, this->overlays, "File",
                             [this, graph]() -> const GraphColors& {
                                 this->colors = VoltageStepOverlayColors(graph);
                                 return this->colors;
                             },
                             OverlayManagerOptions{.cursorAdds = false, .checkAllButton = false}) {
        GetSizer()->SetSizeHints(this);
    }
};

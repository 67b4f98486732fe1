// ui/PlotLayout.h — a graph's layout from its plot rectangle: the margins around the plot.
#pragma once

#include "ui/GraphModel.h"

// `plot` inside `client` with the margins between them: left and right of the plot the
// client's full height, above and below it the plot's width; the read-out is the bottom
// margin.
void LayOutAroundPlot(GraphLayout& layout, const IntRect& client, int textCx, int textCy, const IntRect& plot);

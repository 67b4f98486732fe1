// ui/PlotLayout.cpp — margins around a plot.
#include "ui/PlotLayout.h"

// Cuts the client area into margins that do not overlap: with x 0 to 100 and a plot at 20 to 90,
// left is 20 wide, top 70.
void LayOutAroundPlot(GraphLayout& g, const IntRect& client, int cx, int cy, const IntRect& plot) {
    g.client = client;
    g.textCx = cx;
    g.textCy = cy;
    g.plot = plot;
    g.left = {client.left, client.top, plot.left, client.bottom};
    g.right = {plot.right, client.top, client.right, client.bottom};
    g.top = {plot.left, client.top, plot.right, plot.top};
    g.bottom = {plot.left, plot.bottom, plot.right, client.bottom};
    g.readout = g.bottom;
}

// ui/ViewHost.cpp — the one registered main frame of the running program.
#include "ui/ViewHost.h"

namespace {
IViewHost* g_viewHost = nullptr;
}

IViewHost* GetViewHost() { return g_viewHost; }
void SetViewHost(IViewHost* host) { g_viewHost = host; }

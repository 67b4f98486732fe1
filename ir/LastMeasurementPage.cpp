// ir/LastMeasurementPage.cpp — the storage of the measurement sheet's last page.
#include "ir/LastMeasurementPage.h"

namespace {
int g_unregisteredPage = 0;
int* g_page = &g_unregisteredPage;
}  // namespace

int& LastMeasurementPage() { return *g_page; }

void SetLastMeasurementPageStore(int* page) { g_page = page ? page : &g_unregisteredPage; }

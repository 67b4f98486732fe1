// ir/LastMeasurementPage.h — which page of the measurement sheet opens first: the page used last.
#pragma once

// The page index, kept in the program's settings once the program hands over its storage;
// before that (or after nullptr) a value of this folder's own.
int& LastMeasurementPage();
void SetLastMeasurementPageStore(int* page);

// tests/support/CountingViewGui.cpp — the toolkit's class record of the counting view, which
// the document templates of the document tests create by name.
#include "support/CountingView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CountingView, wxView);

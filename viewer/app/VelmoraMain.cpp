// SPDX-License-Identifier: MIT
// The program's entry point.
#include "viewer/app/CsReaderApp.h"

wxIMPLEMENT_APP(CsReaderApp);

// SPDX-License-Identifier: MIT
// The program's entry point.
#include "viewer/app/CsReaderApp.h"

wxIMPLEMENT_APP_NO_MAIN(CsReaderApp);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    // The file named on the command line starts being read while the toolkit starts.
    CsReaderApp::StartEarly(argc, argv);
    const int code = wxEntry(argc, argv);
    CsReaderApp::DropEarlyStart();
    return code;
}

// SPDX-License-Identifier: MIT
#include "browser/CGlassbayApp.h"

namespace
{
// Static initialisers in other source files may run before this object is constructed.
CGlassbayApp theApp;
}

CGlassbayApp::CGlassbayApp() = default;

CGlassbayApp::~CGlassbayApp() = default;

BOOL CGlassbayApp::InitInstance()
{
    return TRUE;
}

CGlassbayApp& CGlassbayApp::Get()
{
    return theApp;
}

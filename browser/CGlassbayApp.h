// SPDX-License-Identifier: MIT
#pragma once

#include "browser/GlassbayExport.h"
#include "platform/WinTypes.h"

// The library's start-up object: one static instance lives from the library's loading to its unloading. It is not
// a wx application: the program that loads the library owns the process's one wxApp.
class GLASSBAY_API CGlassbayApp
{
public:
    CGlassbayApp();
    virtual ~CGlassbayApp();
    CGlassbayApp(const CGlassbayApp&) = delete;
    CGlassbayApp& operator=(const CGlassbayApp&) = delete;

    // Nothing to set up; always TRUE.
    virtual BOOL InitInstance();

    // The library's instance.
    static CGlassbayApp& Get();
};

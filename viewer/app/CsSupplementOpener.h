// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Hands an attachment copy to the desktop's opener (the program's launcher: xdg-open with an argument vector).
// Attachments come from anyone, so a common document type whose content agrees with its name opens at once, any
// other file only after the user confirmed it by name, and programs, scripts and desktop entries never.
class CsSupplementOpener
{
public:
    // path: the copy in the private temporary folder; name: the attachment's name in the document. TRUE when the
    // file was handed over; a refusal or a failure is told to the user.
    static BOOL Open(const CString& path, const CString& name);
};

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

// The page the invoice pane shows in place of a document it cannot show: the statement as a heading and each line of
// the reasons as a paragraph, every text escaped (names and reasons may quote the file); no script, nothing loaded
// from outside.
class CsRefusalPage
{
public:
    // reasons: one reason a line; empty lines are left out.
    static CString Build(const CString& heading, const CString& reasons);
};

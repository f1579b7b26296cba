// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The system calculator: the first of the usual desktop calculators that is installed, found on PATH and started
// through the program's launcher by its full path.
class CsDesktopCalculator
{
public:
    CsDesktopCalculator() = delete;

    // The calculators in order of preference.
    static const char* const* CandidateNames();
    // The full path of the first candidate that is an executable file in one of the folders of pathVariable
    // (":"-separated, as PATH; empty entries and relative folders are skipped); empty when there is none.
    static CString Find(const CString& pathVariable);
    // Finds a calculator on the process's PATH and starts it; FALSE when none is installed or it did not start.
    static BOOL Start();
};

// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

// The document library's user-facing texts (identifiers 1501 to 1538 and 1560 to 1584) in the chosen language. The
// texts of a language are a string-table file ("FakturonResCZ.txt", "FakturonResSK.txt": one line per text, the decimal
// identifier, a tab, the text) looked up at run time in the resource folder when one is set, else beside the program,
// then beside this library. The Czech table is also compiled into the library: it answers every identifier the loaded
// file lacks, and all of them while no file is loaded. Process-wide state for the user-interface thread; not
// thread-safe.
class FAKTURON_API CsISDOCResMgr
{
public:
    // Of a fixed width, so that a language read from elsewhere that is none of these stays a value to refuse.
    enum Localization : int
    {
        Czech = 0,
        Slovak = 1
    };

    // Frees the current table first. TRUE when the language's file was found and read. An unknown language
    // throws CsIsDocUnsupportedOperationException 207 (by pointer); no table is loaded then.
    static int InitManager(Localization language);
    static void UninitializeManager();
    // The text of the loaded table, else of the built-in Czech table; "" when neither has it. At most 8191
    // characters.
    static CString LoadStringA(unsigned int id);

    // A folder searched before the program's and the library's own; "" restores the default search.
    static void SetResourceFolder(const CString& folder);

private:
    static CString GetResourceLibName(Localization language);
    // Throws CsIsDocUnsupportedOperationException 208 while no table is loaded.
    static void ThrowUninitializedResource();
};

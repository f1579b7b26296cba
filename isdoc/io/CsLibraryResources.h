// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <vector>

// The resources compiled into the document library: the published XML schema of every supported ISDOC
// version (type SchemaType, ids 2003 to 2021, see CsIsDocInvoiceFactory::GetValidatationSchemaIdentifier)
// and the built-in Czech text table (type TextTableType, id TextTableID).
class FAKTURON_API CsLibraryResources
{
public:
    static constexpr UINT SchemaType = 1196;
    static constexpr UINT TextTableType = 6;
    static constexpr UINT TextTableID = 1029;

    // A copy of the resource's bytes; found (when given) tells an empty resource from a missing one.
    static std::vector<BYTE> LoadResourceBytes(UINT id, UINT type, BOOL* found = nullptr);
    // All bytes of the resource as text (schemas and tables are UTF-8); "" when there is no such resource.
    static CString LoadResourceText(UINT id, UINT type);
};

// SPDX-License-Identifier: MIT
// Parses the input as an XML document with the layer's safe options, then validates it against the ISDOC
// 6.0.2 invoice schema and runs a few XPath selections, as the reading road does.
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    try
    {
        CsXmlDocPtr doc(new CsXmlDoc());
        if (!doc->Load(CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), 1))
        {
            return 0;
        }
        doc->SetSelectionNamespace("xmlns:inv=http://isdoc.cz/namespace/2013");
        doc->SelectNodes("//inv:InvoiceLine");
        doc->GetText("/*/inv:DocumentType");
        doc->GetDecimal("//inv:LegalMonetaryTotal/inv:PayableAmount");
        doc->AddXsdFilePath(VELMORA_SHARED_DIR "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd");
        doc->Validate();
        CString text;
        doc->SaveToString(text);
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return 0;
}

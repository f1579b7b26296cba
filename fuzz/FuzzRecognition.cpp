// SPDX-License-Identifier: MIT
// The input as an .isdoc file on the viewer's loading road: recognition (kind, type, version, support), the
// version's schema, the model filled through the fillers, then the business rules.
#include "FuzzScratch.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "platform/CException.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    FuzzScratch& scratch = FuzzScratch::Get();
    const CString path(scratch.Write("input.isdoc", data, size).c_str());
    try
    {
        IsDocDocumentDetail detail = CsIsDocDocumentRecognitier::GetDocumentInfo(path);
        (void)detail;
        ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(path);
        if (package.m_pDocument.Ptr())
        {
            package.m_pDocument->Validate();
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    scratch.Clear();
    return 0;
}

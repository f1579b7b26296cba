// SPDX-License-Identifier: MIT
// The input as an .isdocx package: the entry list, the main document chosen through the manifest, the
// loaded document with its attachments' presence and digests checked, and the attachments extracted.
#include "FuzzScratch.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "platform/CException.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    FuzzScratch& scratch = FuzzScratch::Get();
    const CString path(scratch.Write("input.isdocx", data, size).c_str());
    try
    {
        CsZipHelper::ListZipEntries(path);
        CsPackageExtractor::ExtractIsDocDocumentTo(path, CString(scratch.Path("main.isdoc").c_str()));
        ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(path);
        CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(package.m_pFactory);
        if (package.m_pDocument.Ptr() && factory)
        {
            std::filesystem::create_directory(scratch.Path("attachments"));
            factory->ExtractSupplementsTo(path, CString(scratch.Path("attachments").c_str()), package.m_pDocument);
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    scratch.Clear();
    return 0;
}

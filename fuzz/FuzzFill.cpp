// SPDX-License-Identifier: MIT
// The input as the XML of a recognised invoice, filled into the model by the fillers of its version without
// the schema check in front (so that the fillers see every shape of input, not only schema-valid ones),
// checked against the business rules, then written back through the saving road into a file that is read
// again.
#include "FuzzScratch.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "platform/CException.h"
#include "xml/CsXmlDoc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    FuzzScratch& scratch = FuzzScratch::Get();
    try
    {
        CsXmlDocPtr source;
        if (!source->Load(CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), 1))
        {
            return 0;
        }
        IsDocDocumentDetail detail;
        CsIsDocDocumentRecognitier::RecognizeDocumentType(source, &detail);
        if (!CsIsDocDocumentRecognitier::CheckSupport(&detail))
        {
            return 0;
        }
        CsIsDocFillFactoryPtr holder = CsIsDocDocumentRecognitier::GetDocumentFactory(detail);
        CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(holder);
        CsIsDocDocumentPtr document = CsIsDocDocumentRecognitier::CreateDocument(detail);
        if (!factory || !document.Ptr())
        {
            return 0;
        }
        source->SetSelectionNamespace(factory->GetSelectionNamespace());
        factory->SetCurrentSource(source);
        factory->SetSelectionNamespaceAlias("inv");
        document->SetFillerFactory(holder);
        document->LoadInstance();
        document->Validate();
        CsDocSaveCtx ctx = factory->SaveDocument(CString(scratch.Path("written.isdoc").c_str()), document, CsCertInfo(),
                                                 HashAlgorithm::haSHA256);
        if (ctx.IsSuccessfullySaved())
        {
            ISDOCRecognizedPackage reread =
                CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(ctx.GetDocumentPath());
            (void)reread;
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    scratch.Clear();
    return 0;
}

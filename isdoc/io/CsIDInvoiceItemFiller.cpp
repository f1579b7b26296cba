// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceItemFiller.h"

#include "isdoc/model/CsBatches.h"
#include "isdoc/model/CsIDBatch.h"
#include "isdoc/model/CsIDItem.h"
#include "xml/CsXmlNode.h"

namespace
{
// The identification wrappers in element order.
const char* const kIdentifications[] = {"CatalogueItemIdentification", "SellersItemIdentification",
                                        "SecondarySellersItemIdentification", "TertiarySellersItemIdentification",
                                        "BuyersItemIdentification"};
} // namespace

CsIDInvoiceItemFiller::CsIDInvoiceItemFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

int CsIDInvoiceItemFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* item = dynamic_cast<CsIDItem*>(object);
    if (!item || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            auto identification = [&](const char* wrapper)
            { return node->GetText(FormatXPath(CString("%1") + wrapper + "/%1ID")).GetValue(); };
            item->SetDescription(node->GetText(FormatXPath("%1Description")).GetValue());
            item->SetCatalogueItemId(identification(kIdentifications[0]));
            item->SetSellersItemId(identification(kIdentifications[1]));
            item->SetSecondarySellersItemId(identification(kIdentifications[2]));
            item->SetTertiarySellersItemId(identification(kIdentifications[3]));
            item->SetBuyersItemId(identification(kIdentifications[4]));

            CsXmlNodeList nodes = node->SelectNodes(FormatXPath("%1StoreBatches/%1StoreBatch"));
            if (nodes.GetCount() > 0)
            {
                // A batch outside the list, adopted only so that it can name the filler of the document's
                // factory; that one filler serves every batch.
                CsBatchPtr probe;
                item->SetParent(CsIsDocPtr(probe));
                CsIsDocFillerPtr filler = probe->GetInstanceFiller();
                CsIsDocXmlFillerBase* xml = FromFiller(filler);
                CsBatchesPtr batches = item->GetBatches();
                for (int i = 0; xml && i < nodes.GetCount(); ++i)
                {
                    CsBatchPtr batch;
                    batches->Add(batch);
                    xml->SetCurrentNode(nodes.GetNode(i));
                    batch->LoadInstance(filler);
                }
            }
            item->SetFilled();
            return 1;
        });
}

int CsIDInvoiceItemFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* item = dynamic_cast<CsIDItem*>(object);
    if (!item || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            AppendTextElement(node, FormatXPath("%1Description"), item->GetDescription(), 0);
            const CString ids[] = {item->GetCatalogueItemId(), item->GetSellersItemId(),
                                   item->GetSecondarySellersItemId(), item->GetTertiarySellersItemId(),
                                   item->GetBuyersItemId()};
            for (int i = 0; i < 5; ++i)
            {
                if (!ids[i].IsEmpty())
                {
                    node->AppendChild(node->CreateFreeElement(FormatXPath("%1ID"), ids[i]),
                                      FormatXPath(CString("%1") + kIdentifications[i]));
                }
            }
            CsBatchesPtr batches = item->GetBatches();
            if (batches->GetCount() > 0)
            {
                CsXmlNodePtr list = AppendEmptyElement(node, FormatXPath("%1StoreBatches"));
                for (int i = 0; i < batches->GetCount(); ++i)
                {
                    WriteChild(batches->GetAt(i).Ptr(), list);
                }
            }
            return 1;
        });
}

int CsIDInvoiceItemFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}

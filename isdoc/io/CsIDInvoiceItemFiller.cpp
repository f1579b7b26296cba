// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceItemFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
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
// Their identifiers, in the same order.
const char* const kIdentificationIds[] = {
    "%1CatalogueItemIdentification/%1ID", "%1SellersItemIdentification/%1ID",
    "%1SecondarySellersItemIdentification/%1ID", "%1TertiarySellersItemIdentification/%1ID",
    "%1BuyersItemIdentification/%1ID"};
} // namespace

CsIDInvoiceItemFiller::CsIDInvoiceItemFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

// Gives 0 and changes nothing when the object is not a CsIDItem or the node is null. The item is
// marked filled as the last step, so an XML error on the way leaves it unmarked, with the fields
// set until then kept.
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
            // Most items have a description and one or two identifications: once those are found, the
            // other names are known to be absent.
            FillerSupport::ChildElements children(node);
            // The seller's identification, the usual one, is looked up first.
            auto identification = [&](int i) { return children.Text(FormatXPathOnce(kIdentificationIds[i])); };
            const CString description = children.Text(FormatXPathOnce("%1Description"));
            // The index follows the order of kIdentificationIds: 1 is the seller's entry, 0 the
            // catalogue's and 4 the buyer's. A change to that table must be carried over to these
            // calls.
            const CString sellers = identification(1);
            item->SetDescription(description);
            item->SetCatalogueItemId(identification(0));
            item->SetSellersItemId(sellers);
            item->SetSecondarySellersItemId(identification(2));
            item->SetTertiarySellersItemId(identification(3));
            item->SetBuyersItemId(identification(4));

            // Looking for the wrapper first spares items without batches the path query below;
            // their node list stays empty and the batch block is skipped.
            CsXmlNodePtr batchList = children.Find(FormatXPathOnce("%1StoreBatches"));
            CsXmlNodeList nodes;
            if (batchList.Ptr())
            {
                nodes = node->SelectNodes(FormatXPathOnce("%1StoreBatches/%1StoreBatch"));
            }
            if (nodes.GetCount() > 0)
            {
                // A batch outside the list, adopted only so that it can name the filler of the document's
                // factory; that one filler serves every batch.
                CsBatchPtr probe;
                item->SetParent(CsIsDocPtr(probe));
                CsIsDocFillerPtr filler = probe->GetInstanceFiller();
                CsIsDocXmlFillerBase* xml = FromFiller(filler);
                CsBatchesPtr batches = item->GetBatches();
                // If the factory's filler is not an XML filler, xml is null and the loop ends
                // before any batch is added.
                for (int i = 0; xml && i < nodes.GetCount(); ++i)
                {
                    CsBatchPtr batch;
                    batches->Add(batch);
                    // The shared filler reads from its current node, so this has to come before
                    // each LoadInstance; without it every batch would be read from the wrong
                    // element.
                    xml->SetCurrentNode(nodes.GetNode(i));
                    batch->LoadInstance(filler);
                }
            }
            item->SetFilled();
            return 1;
        });
}

// Appends straight into the "Item" element it is given, in the order description, identifications,
// batches; the order of the calls is the order of the elements.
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
            // Parallel to kIdentifications: entry i here is written into wrapper i there, so both
            // must change together.
            const CString ids[] = {item->GetCatalogueItemId(), item->GetSellersItemId(),
                                   item->GetSecondarySellersItemId(), item->GetTertiarySellersItemId(),
                                   item->GetBuyersItemId()};
            for (int i = 0; i < 5; ++i)
            {
                // An empty identifier leaves no wrapper behind. With only the seller's identifier
                // set, just i = 1 passes, and the item gets one "SellersItemIdentification"
                // holding one "ID".
                if (!ids[i].IsEmpty())
                {
                    node->AppendChild(node->CreateFreeElement(FormatXPath("%1ID"), ids[i]),
                                      FormatXPath(CString("%1") + kIdentifications[i]));
                }
            }
            CsBatchesPtr batches = item->GetBatches();
            // The list element is made only for at least one batch, so an item without batches
            // gets no empty "StoreBatches".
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

// Gives 1 whatever it is handed and adds nothing to the errors.
int CsIDInvoiceItemFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}

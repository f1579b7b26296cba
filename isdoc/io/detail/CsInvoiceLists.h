// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "xml/CsReadingStop.h"
#include "xml/CsXmlNode.h"

// Reading and writing the lists of the invoice element, for the invoice fillers of every version.
namespace InvoiceLists
{
// Every element of the list the template selects under the invoice element becomes a new item of list, in
// document order, read through one item filler. The filler comes from an item outside the list, attached
// to the invoice only so that it can name the filler of the document's factory.
template <class ItemPtr, class ListPtr>
void FillList(CsIsDocXmlFillerBase* self, CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice, ListPtr list,
              const char* xpathTemplate)
{
    CsXmlNodeList nodes = node->SelectNodes(self->FormatXPath(xpathTemplate));
    if (nodes.GetCount() == 0)
    {
        return;
    }
    ItemPtr probe;
    invoice->SetParent(CsIsDocPtr(probe));
    CsIsDocFillerPtr filler = probe->GetInstanceFiller();
    CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
    if (!xml)
    {
        return;
    }
    // A reading given up stops at the next item: the fill of a long invoice goes by its lines.
    for (int i = 0; i < nodes.GetCount() && !CsReadingStop::IsCurrentRequested(); ++i)
    {
        ItemPtr item;
        list->Add(item);
        xml->SetCurrentNode(nodes.GetNode(i));
        item->LoadInstance(filler);
    }
}

// The container element under the invoice element with every item written into it by its filler; nothing,
// not even the container, for an empty list.
template <class ListPtr>
void SaveList(CsIsDocXmlFillerBase* self, CsXmlNodePtr& node, ListPtr list, const char* containerTemplate)
{
    if (list->GetCount() == 0)
    {
        return;
    }
    CsXmlNodePtr container = node->AppendChild(node->CreateFreeElement(self->FormatXPath(containerTemplate)));
    for (int i = 0; i < list->GetCount(); ++i)
    {
        auto item = list->GetAt(i);
        CsIsDocFillerPtr filler = item->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            xml->SetCurrentNode(container);
            item->WriteInstance(filler);
        }
    }
}
} // namespace InvoiceLists

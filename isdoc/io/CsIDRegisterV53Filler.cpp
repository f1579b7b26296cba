// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDRegisterV53Filler.h"

#include "isdoc/model/CsIDRegister.h"
#include "xml/CsXmlNode.h"

// Adds the one-text form of a register entry to the structured form of the base class. Fill looks
// for the text first and Save asks the entry which form is chosen; otherwise both pass the work to
// the base class.
int CsIDRegisterV53Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* entry = dynamic_cast<CsIDRegister*>(object);
    if (!entry || !node.Ptr())
    {
        return 0;
    }
    // Declared outside the lambda because the last line needs to know whether the element was
    // found.
    CsXmlNodePtr preformatted;
    // The lambda itself returns 1 in either case, so a 0 here means that an error was caught.
    if (!CatchXmlErrors(
            [&]
            {
                preformatted = node->SelectNode(FormatXPath("%1Preformatted"));
                if (preformatted.Ptr())
                {
                    entry->SetPreformatted(preformatted->GetText().GetValue());
                    entry->SelectPerformatted(1);
                    entry->SetFilled();
                }
                return 1;
            }))
    {
        return 0;
    }
    return preformatted.Ptr() ? 1 : CsIDRegisterFiller::Fill(object, node);
}

int CsIDRegisterV53Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* entry = dynamic_cast<CsIDRegister*>(object);
    if (!entry)
    {
        return 0;
    }
    if (!entry->IsPerformattedSelected())
    {
        return CsIDRegisterFiller::Save(object, node);
    }
    return CatchXmlErrors(
        [&]
        {
            AppendValueElement(node, FormatXPath("%1Preformatted"), entry->GetPreformatted());
            return 1;
        });
}

// SPDX-License-Identifier: MIT
#include "viewer/app/CsRefusalTexts.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/model/CsIDSupplement.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsParseErrorTexts.h"
#include "viewer/app/CsVisibleText.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <string>

namespace
{
CString Text(unsigned id)
{
    return CsISDOCResMgr::LoadStringA(id);
}

// The package layer's or the system's reason after our sentence, in the quotes of the program's languages: its
// bidirectional controls show as U+FFFD, and it stands isolated from our sentence.
CString Quoted(const CString& sentence, const CString& message)
{
    return message.IsEmpty() ? sentence
                             : sentence + " \xE2\x80\x9E" + CsVisibleText::Isolated(message) + "\xE2\x80\x9C";
}

// A name or namespace from the file as it is quoted: nothing in it may hide or reorder the sentence around it, and
// a name of any length takes one line.
CString QuotedPart(const CString& text)
{
    constexpr int MaxQuotedBytes = 200;
    return CsVisibleText::IsolatedPart(text, MaxQuotedBytes);
}

// A text of the table with the limit it names.
CString WithLimit(unsigned id, std::uint64_t limit)
{
    CString text;
    text.Format(Text(id).GetString(), CsRefusalTexts::Grouped(limit).GetString());
    return text;
}

// The nodes one line of an invoice makes when each of its elements stands on a line of its own: the line's element and
// its sixteen descendants (number, quantity with its unit, amounts and unit prices, tax category, note and item), their
// texts and the line break before each; 53 in the invoices the benchmark generates. An invoice written without the
// line breaks, or with fewer elements a line, makes fewer, and more of its lines open.
constexpr int NodesPerInvoiceLine = 53;

// A record's message is English, for developers: the parser's finding is said from its code alone.
CString XmlRefusal(const CsXmlSchemaValidationException& record)
{
    using Reason = CsXmlSchemaValidationException;
    switch (record.m_iReason)
    {
    case Reason::lrEntities:
        return Text(1570);
    case Reason::lrEntityReference:
        return Text(1588);
    case Reason::lrTooManyAttributes:
        return WithLimit(1700, CsLibXml2Layer::MAX_TAG_ATTRIBUTES);
    case Reason::lrTooManyNamespaces:
        return WithLimit(1701, CsLibXml2Layer::MAX_NAMESPACES_IN_SCOPE);
    case Reason::lrAttributeLists:
        return Text(1702);
    case Reason::lrUnknownEncoding:
        return Text(1703);
    case Reason::lrEncodingMismatch:
        return Text(1704);
    case Reason::lrDeclarationTooLong:
        return WithLimit(1705, CsLibXml2Layer::MAX_XML_DECLARATION);
    case Reason::lrBadEncodingBytes:
        return Text(1706);
    case Reason::lrTooManyNames:
        return WithLimit(1707, CsLibXml2Layer::MAX_DISTINCT_NAMES);
    case Reason::lrTooManyIds:
        return WithLimit(1708, CsLibXml2Layer::MAX_ID_ATTRIBUTES);
    case Reason::lrTooManyNodes:
    {
        // Said as what is counted, and as an invoice of about as many: how many lines the bound allows depends on how
        // the invoice is written (blanks between its elements are nodes too).
        CString text;
        text.Format(Text(1709).GetString(),
                    CsRefusalTexts::Grouped(static_cast<std::uint64_t>(CsLibXml2Layer::MAX_DOCUMENT_NODES)).GetString(),
                    CsRefusalTexts::Grouped(static_cast<std::uint64_t>(CsRefusalTexts::GetLineLimit())).GetString());
        return text;
    }
    case Reason::lrTooDeep:
        return Text(1571);
    case Reason::lrHugeText:
        return Text(1572);
    case Reason::lrEmpty:
        return Text(1573);
    case Reason::lrTooLarge:
        return Text(1576);
    case Reason::lrUnreadable:
        // The system's reason where it gave one (a file gone, a folder the user may not read).
        if (record.m_iSystemError != 0)
        {
            CString text;
            text.Format(Text(1812).GetString(), CsFailureTexts::SystemReason(record.m_iSystemError).GetString());
            return text;
        }
        return Text(1577);
    case Reason::lrNotRegularFile:
        return Text(1585);
    default:
        break;
    }
    return CsParseErrorTexts::Describe(record);
}
} // namespace

CString CsRefusalTexts::LoadRefusal(const CsXmlSchemaValidationException& record)
{
    switch (record.m_iErrorCode)
    {
    case XmlExceptionCodes::XML_FILE_PARSE_FAILED:
    case XmlExceptionCodes::LOAD_FAILED:
        return XmlRefusal(record);
    case CsPackageExtractor::prNotZip:
        return Text(1578);
    case CsPackageExtractor::prDamaged:
        // How the package is damaged, or why the system refused it, follows the sentence.
        return Quoted(Text(1579), record.GetMessage());
    case CsPackageExtractor::prDuplicateName:
        return Text(1580);
    case CsPackageExtractor::prEncrypted:
        // The library says what it found encrypted: the main document, or the manifest that names it.
        return record.GetMessage().IsEmpty() ? Text(1581) : record.GetMessage();
    case CsPackageExtractor::prTooLarge:
        return Text(1582);
    case CsPackageExtractor::prNoMainDocument:
        return Text(1583);
    case CsPackageExtractor::prUnreadable:
        return Text(1584);
    case CsPackageExtractor::prNotRegularFile:
        return Text(1585);
    case CsPackageExtractor::prFileUnreadable:
        return Quoted(Text(1577), record.GetMessage());
    default:
        return CString();
    }
}

CString CsRefusalTexts::Unsupported(const IsDocDocumentDetail& detail)
{
    if (detail.m_iDocumentKind == IsDocDocumentTypes::None)
    {
        return Text(1511);
    }
    CsList<CsISDOCVersion> versions;
    CsIsDocDocumentRecognitier::GetSupportedVersionsArray(&versions, IsDocDocumentTypes::Invoice);
    bool knownVersion = false;
    for (const CsISDOCVersion& version : versions)
    {
        knownVersion = knownVersion || version == detail.m_Version;
    }
    CString text;
    if (knownVersion && (detail.m_iDocumentType < 1 || detail.m_iDocumentType > 6))
    {
        text.Format(Text(1560).GetString(), detail.m_Version.ToString().GetString(), detail.m_iDocumentType);
    }
    else
    {
        text.Format(Text(1538).GetString(), detail.m_Version.ToString().GetString());
    }
    return text;
}

CString CsRefusalTexts::UnrecognisedRoot(const IsDocDocumentDetail& detail)
{
    if (detail.m_iDocumentKind != IsDocDocumentTypes::None || detail.m_pXmlDoc.Ptr() == nullptr)
    {
        return CString();
    }
    const CsXmlNodePtr root = detail.m_pXmlDoc->GetDocumentRootElement();
    if (root.Ptr() == nullptr)
    {
        return CString();
    }
    const CString name = QuotedPart(root->GetNodeName());
    const CString space = root->GetCurrentNSURL();
    CString text;
    if (space.IsEmpty())
    {
        text.Format(Text(1590).GetString(), name.GetString());
    }
    else
    {
        text.Format(Text(1589).GetString(), name.GetString(), QuotedPart(space).GetString());
    }
    return text;
}

CString CsRefusalTexts::SupplementProblem(const CsSupplementPtr& supplement)
{
    if (!supplement.Ptr())
    {
        return CString();
    }
    CsIDSupplement& item = *supplement.Ptr();
    // The name and the digest method come from the document.
    const CString name = CsVisibleText::Isolated(item.GetFileName());
    CString text;
    switch (item.GetCheckState())
    {
    case CsIDSupplement::csMissing:
        // A reason says that the package holds entries which common ZIP programs write under the name, each another.
        text.Format(Text(item.GetCheckReason().IsEmpty() ? 1564 : 1768).GetString(), name.GetString());
        break;
    case CsIDSupplement::csDigestMismatch:
        text.Format(Text(1561).GetString(), name.GetString());
        break;
    case CsIDSupplement::csMethodUnsupported:
        text.Format(Text(1562).GetString(), name.GetString(),
                    CsVisibleText::Isolated(item.GetDigestMethod()).GetString());
        break;
    case CsIDSupplement::csTooLarge:
        // An entry within its own limit was refused by the limit on the package's attachments together.
        if (item.GetEntrySize() > CsPackageLimits::GetMaxEntrySize())
        {
            text.Format(Text(1563).GetString(), name.GetString(), Grouped(item.GetEntrySize()).GetString(),
                        Grouped(CsPackageLimits::GetMaxEntrySize()).GetString());
        }
        else
        {
            text.Format(Text(1559).GetString(), name.GetString(),
                        Grouped(CsPackageLimits::GetMaxPackageSize()).GetString());
        }
        break;
    case CsIDSupplement::csUnreadable:
        // A read the system refused says so in the system's words; an entry that cannot be read safely in ours.
        if (item.GetCheckReason().IsEmpty())
        {
            text.Format(Text(1565).GetString(), name.GetString());
        }
        else
        {
            text.Format(Text(1587).GetString(), name.GetString(),
                        CsVisibleText::Shown(item.GetCheckReason()).GetString());
        }
        break;
    case CsIDSupplement::csChanged:
        text.Format(Text(1586).GetString(), name.GetString());
        break;
    default:
        break;
    }
    // A look-up or read the system refused last time leaves the verdict as it was; it is said when the verdict
    // itself has nothing to say.
    if (text.IsEmpty() && item.GetAccessState() == CsIDSupplement::csUnreadable)
    {
        text.Format(Text(1587).GetString(), name.GetString(), item.GetAccessReason().GetString());
    }
    return text;
}

CString CsRefusalTexts::Grouped(std::uint64_t number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // U+00A0 NO-BREAK SPACE before each group of three but the first.
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            text += "\xC2\xA0";
        }
        text += digits[i];
    }
    return CString(text.c_str());
}

int CsRefusalTexts::GetLineLimit()
{
    const int lines = CsLibXml2Layer::MAX_DOCUMENT_NODES / NodesPerInvoiceLine;
    const int step = lines >= 10000 ? 1000 : 100;
    return lines / step * step;
}

// SPDX-License-Identifier: MIT
// Typed reading of node values.
#include "common/CsDateTime.h"
#include "common/CsText.h"
#include "platform/CException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/IXmlComplexBase.h"

#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Reads a node's content as text, number, boolean, date, XML or a complex object. The overloads
// taking an XPath or nothing pick the node and forward to the one taking a handle, which does the
// work. Numbers and dates go through HasValue, GetValueTextOrDefault and Collapsed before they are
// parsed. Results pair m_bNull with m_iStatus: 0 is read or nil, 1 a default, 2 empty or invalid,
// 3 no node; the text readers also use 3 for a node without a value, and GetBool leaves the status
// at 0.
constexpr const char* XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
// English (United States): "." decimal point, "," grouping, whatever the process locale says.
constexpr LCID LOCALE_EN_US = 1033;

// Strings that libxml2 allocates for the caller must go back through xmlFree, not delete.
struct XmlFree
{
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

CString FromXml(const xmlChar* text)
{
    return text ? CString(reinterpret_cast<const char*>(text)) : CString();
}

// The kind is tested first because the static_cast checks nothing. The raw pointer returned holds
// no reference, so it is good only while something else keeps the document alive.
CsXmlDoc* AsDocument(const CsXmlNodePtr& node)
{
    if (!node.Ptr() || node->GetNodeType() != CsXmlNodeTypes::DOCUMENT)
    {
        return nullptr;
    }
    return static_cast<CsXmlDoc*>(node.Ptr());
}

// The value as the schema reads a boolean, number or date: whitespace collapsed, so without the spaces, tabs and
// line ends around it (a run inside such a value leaves it invalid either way).
CString Collapsed(const CString& text)
{
    return CsText::Trim(text, " \t\r\n");
}

// The OLE text-to-integer rules: the text is read as a US English number and rounded half to even into the
// signed 32-bit range.
bool ParseInt(const CString& text, int& value)
{
    Decimal number;
    if (!number.Parse(text, LOCALE_EN_US))
    {
        return false;
    }
    double real = 0.0;
    if (!number.ToDouble(real))
    {
        return false;
    }
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // put back: 2.5 gives 2 and 3.5 gives 4.
    const int oldRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(real);
    std::fesetround(oldRounding);
    // The range is tested after rounding and before the cast, which is undefined for a double
    // outside int: 2147483647.4 rounds down and passes, 2147483647.5 becomes 2147483648 and fails.
    // On failure value is left untouched.
    if (rounded < static_cast<double>(std::numeric_limits<int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int>::max()))
    {
        return false;
    }
    value = static_cast<int>(rounded);
    return true;
}
} // namespace

// Looks at direct children only: an element whose text sits inside a child element has no value,
// while one holding a single space has. Empty sections and comments do not count.
int CsXmlNode::HasValue()
{
    xmlNodePtr node = IsInitialized() ? GetUnderlyingNode() : nullptr;
    if (!node)
    {
        return 0;
    }
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content &&
            child->content[0] != 0)
        {
            return 1;
        }
    }
    return 0;
}

int CsXmlNode::IsNil()
{
    xmlNodePtr node = IsInitialized() ? GetUnderlyingNode() : nullptr;
    if (!node || node->type != XML_ELEMENT_NODE)
    {
        return 0;
    }
    // The lookup goes by namespace, so the document may use another prefix than xsi. The value is
    // compared exactly, without trimming or case folding.
    XmlText value(
        xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("nil"), reinterpret_cast<const xmlChar*>(XSI_NAMESPACE)));
    if (!value)
    {
        return 0;
    }
    CString text = FromXml(value.get());
    return text == "true" || text == "1";
}

int CsXmlNode::HasSchema()
{
    return 0;
}

int CsXmlNode::HasDefaultValue()
{
    return 0;
}

CString CsXmlNode::GetDefaultValue()
{
    return CString();
}

int CsXmlNode::CheckTypeToSchema(CString typeName, CsXmlNodePtr node)
{
    // A missing node, or one that reports no schema, passes for any type name.
    if (!node.Ptr() || !node->HasSchema())
    {
        return 1;
    }
    return node->CheckTypeToSchemaInternal(typeName);
}

int CsXmlNode::CheckTypeToSchemaInternal(CString /*typeName*/)
{
    return 1;
}

CString CsXmlNode::GetValueTextOrDefault(int* fromDefault)
{
    if (fromDefault)
    {
        *fromDefault = 0;
    }
    if (!HasValue())
    {
        return CString();
    }
    // A value is nearly always one text node: its text is read in place instead of through a copy. Otherwise libxml2
    // joins the text and CDATA sections (of the descendants too, for an element that has child elements) and leaves
    // comments and processing instructions out.
    xmlNodePtr node = GetUnderlyingNode();
    // HasValue has already shown that the node exists and has a child, so neither pointer needs a
    // null test. First and last child being the same means there is just one.
    xmlNodePtr only = node->children;
    CString text;
    if (only == node->last && only->type == XML_TEXT_NODE && only->content)
    {
        text = FromXml(only->content);
    }
    else
    {
        XmlText content(xmlNodeGetContent(node));
        text = FromXml(content.get());
    }
    if (CsXmlDoc* doc = AsDocument(GetOwnerDocument()))
    {
        text = doc->ConvertValueToTargetCP(text);
    }
    return text;
}

// The starting state, null with status 2, is what an empty element that is not nil keeps. A nil
// one stays null but gets status 0. Text that is no valid number ends with m_bNull 0 and status 2,
// so m_bNull tells it from an empty element.
CsNullable<Decimal> CsXmlNode::GetDecimalValueInternal(CsXmlNodePtr node)
{
    CsNullable<Decimal> result(Decimal(), 2, 1);
    if (!node.Ptr())
    {
        result.m_iStatus = 3;
        return result;
    }
    if (node->HasValue())
    {
        try
        {
            int fromDefault = 0;
            const CString text = Collapsed(node->GetValueTextOrDefault(&fromDefault));
            result.m_Value.Parse(text, LOCALE_EN_US);
            result.m_bNull = 0;
            result.m_iStatus = result.m_Value.IsValid() ? (fromDefault ? 1 : 0) : 2;
        }
        catch (CException* e)
        {
            // MFC exceptions are caught by pointer and must be released with Delete. m_bNull is
            // still 1 here, since it is cleared only after reading and parsing went through.
            e->Delete();
            result.m_Value.SetStatus(Decimal::invalid);
            result.m_iStatus = 2;
        }
    }
    else if (node->IsNil())
    {
        result.m_Value.SetStatus(Decimal::null);
        result.m_iStatus = 0;
    }
    return result;
}

CsNullable<Decimal> CsXmlNode::GetDecimal(CString xpath)
{
    return GetDecimal(SelectNode(xpath));
}

CsNullable<Decimal> CsXmlNode::GetDecimal()
{
    return GetDecimal(Self());
}

CsNullable<Decimal> CsXmlNode::GetDecimal(CsXmlNodePtr node)
{
    return GetDecimalValueInternal(node);
}

CsNullable<int> CsXmlNode::GetInt(CString xpath)
{
    return GetInt(SelectNode(xpath));
}

CsNullable<int> CsXmlNode::GetInt()
{
    return GetInt(Self());
}

CsNullable<int> CsXmlNode::GetInt(CsXmlNodePtr node)
{
    CsNullable<int> result(0, 2, 1);
    if (!node.Ptr())
    {
        result.m_iStatus = 3;
        return result;
    }
    CString text;
    if (node->HasValue())
    {
        try
        {
            int fromDefault = 0;
            text = Collapsed(node->GetValueTextOrDefault(&fromDefault));
            result.m_bNull = 0;
            result.m_iStatus = fromDefault ? 1 : 0;
        }
        catch (CException* e)
        {
            e->Delete();
            result.m_iStatus = 2;
        }
    }
    else if (node->IsNil())
    {
        result.m_iStatus = 0;
    }
    if (result.HasValue())
    {
        int value = 0;
        // By ParseInt's rules "2.5" is stored as 2, while "3,000,000,000" is out of range and
        // gives value 0 with status 2 and m_bNull still 0.
        if (ParseInt(text, value))
        {
            result.m_Value = value;
        }
        else
        {
            result.m_iStatus = 2;
            result.m_Value = 0;
        }
    }
    return result;
}

CsNullable<double> CsXmlNode::GetDouble(CString xpath)
{
    return GetDouble(SelectNode(xpath));
}

CsNullable<double> CsXmlNode::GetDouble()
{
    return GetDouble(Self());
}

CsNullable<double> CsXmlNode::GetDouble(CsXmlNodePtr node)
{
    CsNullable<Decimal> number = GetDecimalValueInternal(node);
    // Status and null flag come over from the decimal, so missing, empty and nil nodes answer as
    // in GetDecimal; only a failed conversion changes the status, to 2.
    CsNullable<double> result(0.0, number.m_iStatus, number.m_bNull);
    if (number.HasValue())
    {
        try
        {
            double value = 0.0;
            if (number.m_Value.ToDouble(value))
            {
                result.m_Value = value;
            }
            else
            {
                result.m_iStatus = 2;
            }
        }
        catch (COleException* e)
        {
            e->Delete();
            result.m_iStatus = 2;
        }
    }
    return result;
}

CsNullable<int> CsXmlNode::GetBool(CString xpath)
{
    return GetBool(SelectNode(xpath));
}

CsNullable<int> CsXmlNode::GetBool()
{
    return GetBool(Self());
}

// Text other than "1" or "true" in any case reads as 0, so " True " gives 1 and "yes" gives 0
// without an error. The status stays 0 even for a missing node: callers must test m_bNull to tell
// false from absent.
CsNullable<int> CsXmlNode::GetBool(CsXmlNodePtr node)
{
    CsNullable<int> result(0, 0, 0);
    CsNullable<CString> text = GetText(node);
    result.m_bNull = text.m_bNull;
    if (!text.m_bNull)
    {
        CString upper = Collapsed(text.m_Value);
        upper.MakeUpper();
        result.m_Value = (upper == "1" || upper == "TRUE") ? 1 : 0;
    }
    return result;
}

CsNullable<CString> CsXmlNode::GetText(CString xpath)
{
    return GetText(SelectNode(xpath));
}

CsNullable<CString> CsXmlNode::GetText()
{
    return GetText(Self());
}

// A missing node and a node without a value answer alike, null with status 3, and xsi:nil is not
// consulted. The text keeps its surrounding white space.
CsNullable<CString> CsXmlNode::GetText(CsXmlNodePtr node)
{
    CsNullable<CString> result(CString(), 3, 1);
    if (node.Ptr() && node->HasValue())
    {
        int fromDefault = 0;
        result.m_Value = node->GetValueTextOrDefault(&fromDefault);
        result.m_iStatus = 0;
        result.m_bNull = 0;
    }
    return result;
}

CsNullable<CString> CsXmlNode::GetValue(const CString& xpath)
{
    return GetValue(SelectNode(xpath));
}

CsNullable<CString> CsXmlNode::GetValue()
{
    return GetValue(Self());
}

// Differs from GetText at the edges. An element holding only a comment gives empty text that is
// not null, where GetText gives null; one holding "x" followed by a child element gives null,
// where GetText gives "x".
CsNullable<CString> CsXmlNode::GetValue(CsXmlNodePtr node)
{
    CsNullable<CString> result(CString(), 3, 1);
    if (!node.Ptr() || !node->IsInitialized())
    {
        return result;
    }
    xmlNodePtr xml = node->GetUnderlyingNode();
    if (!xml || !xml->last)
    {
        return result;
    }
    // An element with child elements is read only when a CDATA section ends it.
    if (xml->last->type != XML_CDATA_SECTION_NODE && xmlChildElementCount(xml) > 0)
    {
        return result;
    }
    XmlText content(xmlNodeGetContent(xml));
    CString text = FromXml(content.get());
    if (CsXmlDoc* doc = AsDocument(GetOwnerDocument()))
    {
        text = doc->ConvertValueToTargetCP(text);
    }
    result.m_Value = text;
    result.m_iStatus = 0;
    result.m_bNull = 0;
    return result;
}

CsNullable<CString> CsXmlNode::GetNodeXml()
{
    return GetNodeXml(Self());
}

CsNullable<CString> CsXmlNode::GetNodeXml(CsXmlNodePtr node)
{
    CsNullable<CString> result(CString(), 3, 1);
    if (!node.Ptr())
    {
        return result;
    }
    xmlNodePtr xml = node->IsInitialized() ? node->GetUnderlyingNode() : nullptr;
    xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
    if (!buffer)
    {
        return result;
    }
    // A handle whose node is not initialized skips the dump and still answers status 0 with empty
    // text; only a missing handle or a failed allocation gives null.
    if (xml)
    {
        xmlNodeDumpOutput(buffer, xml->doc, xml, 0, 1, nullptr);
        xmlOutputBufferFlush(buffer);
        // The content pointer belongs to the buffer, so the text is copied out by length before
        // the buffer is closed.
        result.m_Value = CString(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                                 static_cast<int>(xmlOutputBufferGetSize(buffer)));
    }
    result.m_iStatus = 0;
    result.m_bNull = 0;
    xmlOutputBufferClose(buffer);
    return result;
}

CsNullable<COleDateTime> CsXmlNode::GetDateTime(CString xpath)
{
    return GetDateTime(SelectNode(xpath));
}

CsNullable<COleDateTime> CsXmlNode::GetDateTime()
{
    return GetDateTime(Self());
}

CsNullable<COleDateTime> CsXmlNode::GetDateTime(CsXmlNodePtr node)
{
    CsNullable<COleDateTime> result(COleDateTime(), 2, 1);
    if (!node.Ptr())
    {
        result.m_iStatus = 3;
        return result;
    }
    if (node->HasValue())
    {
        result.m_bNull = 0;
        result.m_iStatus = 0;
    }
    else if (node->IsNil())
    {
        result.m_iStatus = 0;
    }
    // A nil node passes with status 0 but stays null. For a node with a value m_bNull is already
    // 0, so a date that fails to parse, by its status or by an exception, ends as not null with
    // status 2.
    if (result.HasValue())
    {
        try
        {
            CsNullable<CString> text = GetText(node);
            // A plain date and a full date and time are both accepted.
            result.m_Value = CsDateTime::ParseEx(Collapsed(text.m_Value), "yyyy-MM-ddThh:mm:ss", TRUE);
            result.m_iStatus = result.m_Value.GetStatus() == COleDateTime::valid ? 0 : 2;
        }
        catch (CException* e)
        {
            e->Delete();
            result.m_Value.SetStatus(COleDateTime::invalid);
            result.m_iStatus = 2;
        }
    }
    return result;
}

void CsXmlNode::GetComplexValue(IXmlComplexBase* value, CString xpath)
{
    GetComplexValue(SelectNode(xpath), value);
}

void CsXmlNode::GetComplexValue(IXmlComplexBase* value)
{
    GetComplexValue(Self(), value);
}

// Without a node the target is reset rather than left as it was, so an object used for several
// reads does not pass off an earlier result as this one. A null target is ignored.
void CsXmlNode::GetComplexValue(CsXmlNodePtr node, IXmlComplexBase* value)
{
    if (!value)
    {
        return;
    }
    if (node.Ptr())
    {
        value->LoadFromNode(node);
    }
    else
    {
        value->ResetToEmpty();
    }
}

// SPDX-License-Identifier: MIT
#include "xml/detail/CsSchemaErrors.h"

#include "xml/CsReadingStop.h"
#include "xml/XmlExceptionCodes.h"
#include "xml/detail/CsSchemaIdTypes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CsSchemaErrors
{
namespace
{
// Each thread validates with a list of its own: a document may be checked on a worker while another thread checks
// its own.
thread_local std::unique_ptr<CsList<CsXmlSchemaValidationException>> s_pValidationErrorList;
// The errors of the running (or last) validation on this thread: all counted, and whether the walk was stopped.
thread_local int s_iCounted = 0;
thread_local bool s_bStopped = false;

struct SchemaDeleter
{
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

struct ValidCtxtDeleter
{
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

// A name as the validator writes it, "{namespace}local" or "local", without its namespace.
CString LocalName(std::string_view name)
{
    if (!name.empty() && name.front() == '{')
    {
        const std::size_t end = name.find('}');
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
    return CString(std::string(name));
}

// The quoted text after marker in the message ("attribute 'x'" gives x); empty when the marker is not there.
std::string_view QuotedAfter(std::string_view message, std::string_view marker)
{
    const std::size_t at = message.find(marker);
    if (at == std::string_view::npos)
    {
        return std::string_view();
    }
    const std::size_t begin = at + marker.size();
    const std::size_t end = message.find('\'', begin);
    return end == std::string_view::npos ? std::string_view() : message.substr(begin, end - begin);
}

// The names of "Expected is ( a, b )" or "Expected is one of ( a, b )": the elements the schema allows at that place.
// A wildcard is written "##other{namespace}*" or the like; it stays "*".
CsList<CString> ExpectedNames(std::string_view message)
{
    CsList<CString> names;
    const std::size_t at = message.find("Expected is");
    const std::size_t open = at == std::string_view::npos ? at : message.find("( ", at);
    const std::size_t close = open == std::string_view::npos ? open : message.find(" )", open);
    if (close == std::string_view::npos)
    {
        return names;
    }
    std::string_view list = message.substr(open + 2, close - open - 2);
    while (!list.empty())
    {
        const std::size_t comma = list.find(", ");
        const std::string_view item = list.substr(0, comma);
        const std::size_t star = item.rfind('*');
        names.Add(star != std::string_view::npos && star + 1 == item.size() ? CString("*") : LocalName(item));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
    }
    return names;
}

int ProblemOf(const _xmlError& error, std::string_view message)
{
    using Record = CsXmlSchemaValidationException;
    switch (error.code)
    {
    case XML_SCHEMAV_ELEMENT_CONTENT:
        // One code for both faults of an element's children; the validator's fixed wording tells them apart.
        if (message.find("This element is not expected") != std::string_view::npos)
        {
            return Record::spElementNotExpected;
        }
        if (message.find("Missing child element") != std::string_view::npos)
        {
            return Record::spChildMissing;
        }
        return Record::spNone;
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_2:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
    // An element of a simple type with child elements.
    case XML_SCHEMAV_CVC_TYPE_3_1_2:
        return Record::spContentNotAllowed;
    case XML_SCHEMAV_VALUE:
    case XML_SCHEMAV_FACET:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
    case XML_SCHEMAV_CVC_FACET_VALID:
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return Record::spValueInvalid;
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return Record::spValueNotListed;
    case XML_SCHEMAV_INVALIDATTR:
    case XML_SCHEMAV_ATTRUNKNOWN:
    // An element of a simple type with attributes.
    case XML_SCHEMAV_CVC_TYPE_3_1_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return Record::spAttributeNotAllowed;
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return Record::spAttributeMissing;
    case XML_SCHEMAV_CVC_ELT_1:
        return Record::spRootNotDeclared;
    default:
        return Record::spNone;
    }
}

// What the validator found, from its code and the fields it filled: the element from the node it reports (its
// message names it too, with its namespace), the attribute from the message's "attribute 'x'" (str1 for the
// attribute errors), the value from str1 of the value errors.
CsXmlSchemaValidationException SchemaNotParsed()
{
    CsXmlSchemaValidationException record(XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED, -1, -1,
                                          CString("The XSD schema cannot be parsed."));
    record.m_iSchemaProblem = CsXmlSchemaValidationException::spSchemaUnusable;
    return record;
}

void ReadProblem(const _xmlError& error, CsXmlSchemaValidationException& record)
{
    using Record = CsXmlSchemaValidationException;
    const std::string_view message = error.message != nullptr ? error.message : "";
    record.m_iSchemaProblem = ProblemOf(error, message);
    const auto* node = static_cast<const xmlNode*>(error.node);
    if (node != nullptr && node->type == XML_ELEMENT_NODE && node->name != nullptr)
    {
        record.m_strSchemaElement = CString(reinterpret_cast<const char*>(node->name));
    }
    else
    {
        record.m_strSchemaElement = LocalName(QuotedAfter(message, "Element '"));
    }
    const std::string_view str1 = error.str1 != nullptr ? error.str1 : "";
    switch (record.m_iSchemaProblem)
    {
    case Record::spAttributeNotAllowed:
    case Record::spAttributeMissing:
        record.m_strSchemaAttribute = LocalName(str1.empty() ? QuotedAfter(message, "attribute '") : str1);
        break;
    case Record::spValueInvalid:
    case Record::spValueNotListed:
        record.m_strSchemaAttribute = LocalName(QuotedAfter(message, ", attribute '"));
        record.m_strSchemaValue = CString(std::string(str1));
        break;
    case Record::spElementNotExpected:
    case Record::spChildMissing:
        record.m_lstSchemaExpected = ExpectedNames(message);
        break;
    default:
        break;
    }
}

// The element's start tag as libxml2's parser hands it to a SAX handler: its own namespace declarations (prefix, URI)
// and its attributes (local name, prefix, URI, value, end of value). The root is handed the binding of the prefix "xml"
// too, which no document declares (the parser drops a declaration of it) but every tree has: libxml2's tree
// validation resolves a QName value (of xs:QName, xs:NOTATION, xsi:type) through xmlSearchNs, which knows the prefix,
// and its streaming validator only through the declarations it was handed.
class StartTag
{
public:
    void Read(const xmlNode* element, bool root)
    {
        m_Namespaces.clear();
        m_Attributes.clear();
        m_Values.clear();
        if (root)
        {
            m_Namespaces.push_back(BAD_CAST "xml");
            m_Namespaces.push_back(XML_XML_NAMESPACE);
        }
        for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next)
        {
            m_Namespaces.push_back(ns->prefix);
            m_Namespaces.push_back(ns->href != nullptr ? ns->href : BAD_CAST "");
        }
        for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next)
        {
            const xmlNode* only = attr->children;
            const xmlChar* value = nullptr;
            if (only == nullptr)
            {
                value = BAD_CAST "";
            }
            else if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr &&
                     xmlStrchr(only->content, '&') == nullptr)
            {
                value = only->content;
            }
            else
            {
                m_Values.push_back(ParserValue(element->doc, only));
                // The pointers are taken once every value is in place (the vector may move them).
                value = nullptr;
            }
            m_Attributes.push_back(attr->name);
            m_Attributes.push_back(attr->ns != nullptr ? attr->ns->prefix : nullptr);
            m_Attributes.push_back(attr->ns != nullptr ? attr->ns->href : nullptr);
            m_Attributes.push_back(value);
            m_Attributes.push_back(value != nullptr ? value + xmlStrlen(value) : nullptr);
        }
        std::size_t joined = 0;
        for (std::size_t i = 3; i < m_Attributes.size(); i += 5)
        {
            if (m_Attributes[i] == nullptr)
            {
                const std::string& text = m_Values[joined++];
                m_Attributes[i] = BAD_CAST text.c_str();
                m_Attributes[i + 1] = m_Attributes[i] + text.size();
            }
        }
    }
    int NamespaceCount() const { return static_cast<int>(m_Namespaces.size() / 2); }
    const xmlChar** Namespaces() { return m_Namespaces.empty() ? nullptr : m_Namespaces.data(); }
    int AttributeCount() const { return static_cast<int>(m_Attributes.size() / 5); }
    const xmlChar** Attributes() { return m_Attributes.empty() ? nullptr : m_Attributes.data(); }

private:
    // The value as the parser hands it over (the entities it keeps unexpanded are refused at load, so an attribute
    // holds text only): each "&" written "&#38;", which the streaming validator turns back into "&". Handed the bare
    // value, it would read "&#38;" in the value itself as a reference.
    static std::string ParserValue(xmlDoc* doc, const xmlNode* children)
    {
        xmlChar* joined = xmlNodeListGetString(doc, children, 1);
        std::string value;
        for (const xmlChar* c = joined; c != nullptr && *c != 0; ++c)
        {
            if (*c == '&')
            {
                value += "&#38;";
            }
            else
            {
                value += static_cast<char>(*c);
            }
        }
        xmlFree(joined);
        return value;
    }

    std::vector<const xmlChar*> m_Namespaces;
    std::vector<const xmlChar*> m_Attributes;
    std::vector<std::string> m_Values;
};

// Hands the tree, node by node, to libxml2's streaming validator: the same checks as xmlSchemaValidateDoc (elements,
// attributes, text, identity constraints), but the walk is ours and ends once MAX_COUNTED_ERRORS are counted.
// Comments and processing instructions play no part, as in libxml2's walk. The events go through the parser context
// the validator runs under, whose line is set to each element's own before its start and its end: the validator takes
// the line of a record from it, and keeps it with each node an identity constraint selects.
class TreeWalk
{
public:
    TreeWalk(xmlParserCtxt* parser, xmlDoc* doc) : m_pParser(parser), m_pDoc(doc) {}

    int Run()
    {
        xmlNode* root = xmlDocGetRootElement(m_pDoc);
        if (root == nullptr || m_pParser == nullptr || m_pParser->sax == nullptr || m_pParser->input == nullptr)
        {
            return -1;
        }
        xmlNode* node = root;
        // A reading given up ends the walk too, at the next node.
        while (node != nullptr && s_iCounted < MAX_COUNTED_ERRORS && !Halted() && !CsReadingStop::IsCurrentRequested())
        {
            bool descend = false;
            if (node->type == XML_ELEMENT_NODE)
            {
                Start(node, node == root);
                descend = true;
            }
            else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content != nullptr)
            {
                const int length = xmlStrlen(node->content);
                if (node->type == XML_TEXT_NODE)
                {
                    m_pParser->sax->characters(m_pParser->userData, node->content, length);
                }
                else
                {
                    m_pParser->sax->cdataBlock(m_pParser->userData, node->content, length);
                }
            }
            if (descend && node->children != nullptr)
            {
                node = node->children;
                continue;
            }
            if (node->type == XML_ELEMENT_NODE)
            {
                End(node);
            }
            while (node != root && node->next == nullptr)
            {
                node = node->parent;
                End(node);
            }
            node = node == root ? nullptr : node->next;
        }
        if (Halted())
        {
            // An internal error of the validator (out of memory): it stops its parser, as its tree walk stops.
            return -1;
        }
        if (node != nullptr)
        {
            // The elements still open are ended, so that the validator lets go of what it holds for each; what their
            // ends report of a content cut short is no finding of the document's.
            const int counted = s_iCounted;
            for (xmlNode* open = node->parent; open != nullptr && open->type == XML_ELEMENT_NODE; open = open->parent)
            {
                End(open);
                if (open == root)
                {
                    break;
                }
            }
            s_iCounted = counted;
            s_bStopped = true;
            return 1;
        }
        return 0;
    }

private:
    static const xmlChar* Prefix(const xmlNode* element)
    {
        return element->ns != nullptr ? element->ns->prefix : nullptr;
    }
    static const xmlChar* Uri(const xmlNode* element) { return element->ns != nullptr ? element->ns->href : nullptr; }

    bool Halted() const { return m_pParser->disableSAX != 0; }

    // The line the validator reads for what it finds now: the element's own, past 65,535 too. No column, as in its
    // tree walk.
    void At(const xmlNode* element)
    {
        m_pParser->input->line = static_cast<int>(xmlGetLineNo(element));
        m_pParser->input->col = 0;
    }

    void Start(const xmlNode* element, bool root)
    {
        At(element);
        m_Tag.Read(element, root);
        m_pParser->sax->startElementNs(m_pParser->userData, element->name, Prefix(element), Uri(element),
                                       m_Tag.NamespaceCount(), m_Tag.Namespaces(), m_Tag.AttributeCount(), 0,
                                       m_Tag.Attributes());
    }

    void End(const xmlNode* element)
    {
        At(element);
        m_pParser->sax->endElementNs(m_pParser->userData, element->name, Prefix(element), Uri(element));
    }

    xmlParserCtxt* m_pParser;
    xmlDoc* m_pDoc;
    StartTag m_Tag;
};

// What the stand-in document's parse carries to its start: the validation and the document, and what the walk found.
struct StreamRun
{
    xmlSchemaValidCtxt* pContext;
    xmlDoc* pDoc;
    int iResult;
};

// The start of the stand-in document: the whole walk runs here, then the parser is stopped before it reads the
// stand-in's own elements.
void WalkAtDocumentStart(void* userData)
{
    auto* run = static_cast<StreamRun*>(userData);
    xmlParserCtxt* parser = xmlSchemaValidCtxtGetParserCtxt(run->pContext);
    const int walked = TreeWalk(parser, run->pDoc).Run();
    if (walked != 0)
    {
        run->iResult = walked;
    }
    else
    {
        const int valid = xmlSchemaIsValid(run->pContext);
        run->iResult = valid == 1 ? 0 : (valid == 0 ? 1 : -1);
    }
    xmlStopParser(parser);
}

// Validates doc through xmlSchemaValidateStream, which parses a stand-in document of one empty element: that sets up
// the parser context libxml2's streaming validator takes the elements' lines from, as when its parser drives it, and
// the walk hands it the document from the stand-in's start on.
int WalkTree(xmlSchemaValidCtxt* context, xmlDoc* doc)
{
    if (xmlDocGetRootElement(doc) == nullptr)
    {
        return -1;
    }
    static const char standIn[] = "<x/>";
    xmlParserInputBuffer* input =
        xmlParserInputBufferCreateStatic(standIn, static_cast<int>(sizeof standIn - 1), XML_CHAR_ENCODING_UTF8);
    if (input == nullptr)
    {
        return -1;
    }
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = WalkAtDocumentStart;
    StreamRun run{context, doc, -1};
    // The input is the parser's from here on, and freed with it.
    xmlSchemaValidateStream(context, input, XML_CHAR_ENCODING_UTF8, &handler, &run);
    return run.iResult;
}

// libxml2's tree validation, for a schema that may type an attribute as xs:ID: only it keeps such a value unique, by
// noting each in the document's ID table (as libxml2's own validation does, the table keeps them). It runs once the
// walk has proved the document within the bound, so that it costs about what the walk cost: it finds the walk's errors
// and at most one more per attribute. Its records replace the walk's.
int ValidateAsTree(xmlSchema* schema, xmlDoc* doc)
{
    FreeList();
    s_iCounted = 0;
    std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> context(xmlSchemaNewValidCtxt(schema));
    if (!context)
    {
        return -1;
    }
    xmlSchemaSetValidOptions(context.get(), 0);
    xmlSchemaSetValidStructuredErrors(context.get(), RecordError, nullptr);
    // Named, its errors are not traced back to the document's URL: libxml2 would look for an XInclude through every
    // node before each erring one. RecordError reads the line from the node instead.
    xmlSchemaValidateSetFilename(context.get(), "-");
    const int result = xmlSchemaValidateDoc(context.get(), doc);
    if (s_iCounted >= MAX_COUNTED_ERRORS)
    {
        s_iCounted = MAX_COUNTED_ERRORS;
        s_bStopped = true;
    }
    return result;
}
} // namespace

CsList<CsXmlSchemaValidationException>& GetList()
{
    if (!s_pValidationErrorList)
    {
        s_pValidationErrorList = std::make_unique<CsList<CsXmlSchemaValidationException>>();
    }
    return *s_pValidationErrorList;
}

CsList<CsXmlSchemaValidationException> CopyList()
{
    return s_pValidationErrorList ? *s_pValidationErrorList : CsList<CsXmlSchemaValidationException>();
}

void FreeList()
{
    s_pValidationErrorList.reset();
}

void ThrowFirstIfAny()
{
    if (!s_pValidationErrorList || s_pValidationErrorList->GetSize() == 0)
    {
        return;
    }
    const CsXmlSchemaValidationException first = s_pValidationErrorList->GetAt(0);
    FreeList();
    throw new CsXmlSchemaValidationException(first);
}

void RecordError(void* /*userData*/, _xmlError* error)
{
    if (error == nullptr)
    {
        return;
    }
    ++s_iCounted;
    if (s_iCounted > MAX_KEPT_ERRORS)
    {
        return;
    }
    int line = error->line;
    // The line of the element the record is about, as libxml2 finds it from the node of a tree validation's record
    // (an attribute's is its element's). libxml2 writes an element's line into 16 bits; past 65,535 the big-lines parse
    // keeps the real one beside it.
    const auto* node = static_cast<const xmlNode*>(error->node);
    for (int up = 0; up < 10 && node != nullptr && node->type != XML_ELEMENT_NODE; ++up)
    {
        node = node->parent;
    }
    if (node != nullptr && node->type == XML_ELEMENT_NODE && (line == 0 || line >= 65535))
    {
        line = static_cast<int>(xmlGetLineNo(node));
    }
    CsXmlSchemaValidationException record(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, line, error->int2,
                                          CString(error->message != nullptr ? error->message : ""));
    ReadProblem(*error, record);
    GetList().Add(std::move(record));
}

int GetFurtherCount()
{
    return s_iCounted > MAX_KEPT_ERRORS ? s_iCounted - MAX_KEPT_ERRORS : 0;
}

bool WasStopped()
{
    return s_bStopped;
}

void DropMessage(void* /*userData*/, const char* /*format*/, ...) {}

int ValidateWithSchema(_xmlSchemaParserCtxt* parser, _xmlDoc* doc)
{
    s_iCounted = 0;
    s_bStopped = false;
    if (doc == nullptr)
    {
        return -1;
    }
    if (parser == nullptr)
    {
        GetList().Add(SchemaNotParsed());
        return -1;
    }
    xmlSchemaSetParserErrors(parser, DropMessage, DropMessage, nullptr);
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parser));
    if (!schema)
    {
        // Its own record: an empty list would read as a document without errors. The schema's own
        // messages are not passed on, since they quote a file that is not the document.
        GetList().Add(SchemaNotParsed());
        return -1;
    }
    std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> context(xmlSchemaNewValidCtxt(schema.get()));
    if (!context)
    {
        return -1;
    }
    // No XML_SCHEMA_VAL_VC_I_CREATE: validation must not write the schema's defaults into the tree.
    xmlSchemaSetValidOptions(context.get(), 0);
    xmlSchemaSetValidStructuredErrors(context.get(), RecordError, nullptr);
    const int walked = WalkTree(context.get(), doc);
    if (walked < 0 || s_bStopped || !CsSchemaIdTypes::MayTypeAttributesAsId(schema.get()))
    {
        return walked;
    }
    return ValidateAsTree(schema.get(), doc);
}
} // namespace CsSchemaErrors

// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlWriter.h"

#include "viewer/xml/CsBuffer.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsValueText.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/c14n.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <memory>
#include <string>

namespace CsXml
{
namespace
{
// Serialises a node in up to two stages. Write copies a document or element into a document of its
// own, applies the settings to that copy and saves it into a string; a text node is only escaped.
// The string goes to the caller's buffer. In canonical mode it is then parsed again, canonicalised
// and written to the buffer once more. The byte array and string forms wrap their target in a
// buffer and take the same path.
struct DocDeleter
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// Output callback of libxml2 for both stages; context is the target string. It must return the
// number of bytes taken, since a negative result would mean a write error.
int AppendTo(void* context, const char* data, int size)
{
    static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(size));
    return size;
}

// The target is a string owned by Write, so there is nothing to close; 0 reports success.
int CloseNothing(void*)
{
    return 0;
}

// Uses the code that the handler in Write recognises, so these errors pass through it unchanged.
[[noreturn]] void Fail(HRESULT hr, const CString& description)
{
    detail::Throw(16, hr, description);
}

// A document of its own holding a copy of the node, so that settings never touch the caller's tree.
DocPtr CopyForWriting(xmlNodePtr node)
{
    if (node->type == XML_DOCUMENT_NODE)
    {
        return DocPtr(xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node), 1));
    }
    if (node->type != XML_ELEMENT_NODE)
    {
        // Null covers unsupported node kinds as well as failed copies; Write reports both with the
        // same message.
        return nullptr;
    }
    DocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!doc)
    {
        return nullptr;
    }
    xmlNodePtr copy = xmlDocCopyNode(node, doc.get(), 1);
    if (copy == nullptr)
    {
        return nullptr;
    }
    // From here on the document owns the copy and frees it. The namespace repair below needs the
    // copy to be linked into its new tree.
    xmlDocSetRootElement(doc.get(), copy);
    // Namespaces declared above the element in its own document travel with the copy.
    xmlReconciliateNs(doc.get(), copy);
    return doc;
}
} // namespace

void CsXmlWriter::Write(const std::shared_ptr<CsXmlNode>& node, CsBuffer& buffer)
{
    try
    {
        if (!node || node->GetComNode() == nullptr)
        {
            Fail(E_POINTER, CString());
        }
        xmlNodePtr source = node->GetComNode();
        std::string output;
        // A text cannot be the root of a document, so it is escaped by itself: a<b becomes a&lt;b.
        // The declaration, encoding and indentation settings do not apply, and a CDATA section
        // comes out as escaped text.
        if (source->type == XML_TEXT_NODE || source->type == XML_CDATA_SECTION_NODE)
        {
            xmlChar* escaped = xmlEncodeSpecialChars(nullptr, source->content);
            output = detail::TakeXml(escaped).Str();
        }
        else
        {
            DocPtr doc = CopyForWriting(source);
            if (!doc)
            {
                Fail(E_INVALIDARG, CString("Only documents, elements and texts can be written."));
            }
            const bool canonical = m_bCanonical != FALSE;
            // Canonical XML has no declaration, so version and standalone would have no effect
            // there.
            if (!canonical)
            {
                // The version string belongs to the document and is freed with it, so the old one
                // is released and the new one allocated by libxml2. A version of 1.0 is formatted
                // as "1.0", not "1".
                xmlFree(const_cast<xmlChar*>(doc->version));
                doc->version = xmlStrdup(detail::X(detail::FloatText(m_dVersion, 1)));
                // For libxml2, 1 writes standalone="yes" and -1 leaves the attribute out; 0 would
                // write standalone="no".
                doc->standalone = m_bStandalone ? 1 : -1;
            }
            int options = XML_SAVE_AS_XML;
            // Applies in canonical mode too, because the canonical form is made from this output.
            if (m_bIndent)
            {
                options |= XML_SAVE_FORMAT;
            }
            if (!canonical && m_bOmitXmlDeclaration)
            {
                options |= XML_SAVE_NO_DECL;
            }
            const CString encoding = canonical ? CString("UTF-8") : m_strEncoding;
            xmlSaveCtxtPtr save = xmlSaveToIO(AppendTo, CloseNothing, &output, encoding.GetString(), options);
            if (save == nullptr)
            {
                Fail(E_INVALIDARG, CString("Unknown encoding ") + encoding + ".");
            }
            const long written = xmlSaveDoc(save, doc.get());
            // xmlSaveClose flushes the remaining output and frees the context, so it must run even
            // after a failed save. That is why it stands first in the condition, where || cannot
            // skip it.
            if (xmlSaveClose(save) < 0 || written < 0)
            {
                Fail(E_FAIL, CString("The node could not be written."));
            }
        }
        CsByteStream stream;
        stream.Write(output.data(), output.size());
        buffer.ReadFromStream(stream);
        if (!m_bCanonical)
        {
            return;
        }
        // Canonical XML (W3C Canonical XML 1.0 / 1.1, Exclusive XML Canonicalization 1.0) of what was
        // written, with comments.
        detail::CsParseErrorRecord error;
        DocPtr parsed(detail::ParseSafe(output.data(), output.size(), nullptr, nullptr, true, error));
        if (!parsed)
        {
            Fail(E_FAIL, error.reason);
        }
        std::string canonicalText;
        xmlOutputBufferPtr out = xmlOutputBufferCreateIO(AppendTo, CloseNothing, &canonicalText, nullptr);
        if (out == nullptr)
        {
            Fail(E_OUTOFMEMORY, CString());
        }
        // The null node set selects the whole document, and the 1 keeps comments.
        const int result = xmlC14NDocSaveTo(parsed.get(), nullptr, m_iCanonicalMode, nullptr, 1, out);
        // Closing flushes the last bytes into canonicalText and frees the buffer, so it comes
        // first in the test and before the text is used.
        if (xmlOutputBufferClose(out) < 0 || result < 0)
        {
            Fail(E_FAIL, CString("The canonical form could not be made."));
        }
        BYTE* area = buffer.GetData(static_cast<int>(canonicalText.size()));
        if (area != nullptr && !canonicalText.empty())
        {
            std::memcpy(area, canonicalText.data(), canonicalText.size());
        }
        buffer.Commit();
    }
    catch (CsXmlException* e)
    {
        // Code 16 is rethrown as the same object. An exception with another code, from a helper
        // for instance, is replaced by one with code 16 that keeps its HRESULT and description.
        if (e->GetCode() == 16)
        {
            throw;
        }
        // Both values are copied out first, because Delete ends the life of the exception object.
        const HRESULT hr = e->GetHResult();
        const CString description = e->GetDescription();
        e->Delete();
        detail::Throw(16, hr, description);
    }
    catch (const std::exception& e)
    {
        detail::Throw(16, E_FAIL, CString(e.what()));
    }
}

void CsXmlWriter::Write(const std::shared_ptr<CsXmlNode>& node, CByteArray& bytes)
{
    CsCByteArrayBuffer buffer(bytes);
    Write(node, buffer);
}

CString CsXmlWriter::WriteToString(const std::shared_ptr<CsXmlNode>& node)
{
    // Declared before the buffer, so that it outlives the buffer that refers to it.
    CString text;
    CsCStringBuffer buffer(text);
    Write(node, buffer);
    return text;
}
} // namespace CsXml

// SPDX-License-Identifier: MIT
#include "xml/CsHashCalculator.h"

#include "common/CsCryptoHash.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/detail/CsLayerReference.h"

#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include <cstring>
#include <memory>

namespace
{
// Turns an XML text, a file or a document node into a Base64 digest of its canonical form. Text
// and files are parsed under a layer reference, and the resulting tree goes to one shared private
// step that canonicalises and hashes it, while a node is handed to its document object instead.
// Failures along the way come back as an empty string, and the deleters here release libxml2's
// trees and buffers on each path.
struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct XmlCharDeleter
{
    void operator()(unsigned char* text) const { xmlFree(text); }
};

} // namespace

CString CsHashCalculator::CalculateHash(int algorithm, _xmlDoc* doc)
{
    unsigned char* raw = nullptr;
    // A failed parse arrives here as null, so callers pass their tree on unchecked. CanonizeXmlDoc
    // leaves raw null when it fails, so this early return has nothing to free.
    if (doc == nullptr || !CsLibXml2Layer::CanonizeXmlDoc(doc, &raw))
    {
        return CString();
    }
    std::unique_ptr<unsigned char, XmlCharDeleter> canonical(raw);
    // The canonical form is UTF-8 and holds no zero byte.
    const std::size_t length = canonical ? std::strlen(reinterpret_cast<const char*>(canonical.get())) : 0;
    return CsCrypto::HashData(algorithm, canonical.get(), length, CsHashData::tfBase64);
}

CString CsHashCalculator::CalculateHashFromXml(int algorithm, const CString& xmlText)
{
    // Declared before the tree on purpose: locals are destroyed in reverse order, so the tree is
    // freed while the layer is still referenced.
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return CString();
    }
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        CsLibXml2Layer::ParseMemory(xmlText.GetString(), static_cast<std::size_t>(xmlText.GetLength()), CString()));
    return CalculateHash(algorithm, doc.get());
}

CString CsHashCalculator::CalculateHashForXmlFile(int algorithm, const CString& path)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return CString();
    }
    std::unique_ptr<xmlDoc, DocDeleter> doc(CsLibXml2Layer::ParseFile(path));
    return CalculateHash(algorithm, doc.get());
}

CString CsHashCalculator::CalculateHashForXml(int algorithm, const CsXmlNodePtr& node)
{
    // The empty handle must be tested first, since the second test already goes through the
    // pointer.
    if (node.Ptr() == nullptr || node->GetNodeType() != CsXmlNodeTypes::DOCUMENT)
    {
        return CString();
    }
    CsXmlDocPtr doc(node);
    return doc->CalculateHash(static_cast<HashAlgorithm::HashAlgorithmEnum>(algorithm));
}

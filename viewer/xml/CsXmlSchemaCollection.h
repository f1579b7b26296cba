// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <memory>

namespace CsXml
{
class CsXmlDocument;

namespace detail
{
struct CsSchemaCache;
}

// A set of XML Schemas by target namespace. Copies share one set. Operations fail with code 32.
class CsXmlSchemaCollection
{
public:
    // A new empty set.
    CsXmlSchemaCollection();
    explicit CsXmlSchemaCollection(std::shared_ptr<detail::CsSchemaCache> cache);
    virtual ~CsXmlSchemaCollection() = default;

    // Reads the schema file at path (local files only; its imports likewise) for namespace. A schema
    // that does not compile fails; one already held for the namespace is replaced.
    void Add(const CString& namespaceUri, const CString& path);
    void Add(const CString& namespaceUri, const CsXmlDocument& schema);
    void Remove(const CString& namespaceUri);
    long GetLength();
    // Code 32 for an index outside the set.
    CString GetNamespaceURI(long index);

    const std::shared_ptr<detail::CsSchemaCache>& GetCache() const { return m_pCache; }

private:
    std::shared_ptr<detail::CsSchemaCache> m_pCache;
};
} // namespace CsXml

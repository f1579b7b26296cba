// SPDX-License-Identifier: MIT
#include "viewer/xml/detail/CsNodeRefHolder.h"

#include "viewer/xml/detail/CsXmlDocCore.h"

namespace CsXml::detail
{
// Keeps its own copy of the given reference. SetNode replaces only the node in it and leaves the
// rest alone.
CsNodeRefHolder::CsNodeRefHolder(const CsNodeRef& ref) : m_pRef(std::make_unique<CsNodeRef>(ref)) {}

// Defined here because unique_ptr needs the complete CsNodeRef to delete it.
CsNodeRefHolder::~CsNodeRefHolder() = default;

void CsNodeRefHolder::SetNode(_xmlNode* node) const
{
    m_pRef->pNode = node;
}
} // namespace CsXml::detail

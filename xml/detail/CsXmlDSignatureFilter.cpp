// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlDSignatureFilter.h"

#include "xml/detail/CsXmlDSignatureForms.h"
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <xmlsec/nodeset.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <vector>

namespace
{
// Implements an xmlsec transform that passes its input node set on without certain signature
// subtrees. Reading the Transform element classifies its XPath expression and keeps the result in
// a FilterData placed directly behind the xmlSecTransform. Execution, which needs that result,
// leaves out either all signatures of the document or just the one around the transform's own
// element.
struct FilterData
{
    int iFilter;
};

// The size given to xmlsec in the class below, so that one allocation holds both structures; the
// offset in Data is valid only while the two agree.
constexpr xmlSecSize FILTER_SIZE = sizeof(xmlSecTransform) + sizeof(FilterData);

FilterData* Data(xmlSecTransformPtr transform)
{
    return reinterpret_cast<FilterData*>(reinterpret_cast<xmlSecByte*>(transform) + sizeof(xmlSecTransform));
}

int Initialize(xmlSecTransformPtr transform)
{
    Data(transform)->iFilter = CsXmlDSignaturePolicy::FilterUnknown;
    return 0;
}

void Finalize(xmlSecTransformPtr) {}

int ReadNode(xmlSecTransformPtr transform, xmlNodePtr node, xmlSecTransformCtxPtr)
{
    // An unrecognised expression fails here, so Execute can treat its else branch as the
    // own-signature filter.
    Data(transform)->iFilter = CsXmlDSignaturePolicy::RecognizeXPathFilter(node);
    return Data(transform)->iFilter == CsXmlDSignaturePolicy::FilterUnknown ? -1 : 0;
}

int Execute(xmlSecTransformPtr transform, int, xmlSecTransformCtxPtr)
{
    if (transform->inNodes == nullptr || transform->hereNode == nullptr)
    {
        return -1;
    }
    xmlDocPtr doc = transform->inNodes->doc;
    xmlNodeSetPtr excluded = xmlXPathNodeSetCreate(nullptr);
    if (excluded == nullptr)
    {
        return -1;
    }
    if (Data(transform)->iFilter == CsXmlDSignaturePolicy::FilterAllSignatures)
    {
        // The node set finds a node among the excluded ones by a search through them, at every node of the document:
        // the policy's bound on their number holds here too.
        const std::vector<xmlNodePtr> all = CsXmlDSignaturePolicy::FindAllSignatures(doc);
        if (all.size() > static_cast<std::size_t>(CsXmlDSignatureForms::MAX_SIGNATURES))
        {
            xmlXPathFreeNodeSet(excluded);
            return -1;
        }
        for (xmlNodePtr signature : all)
        {
            xmlXPathNodeSetAddUnique(excluded, signature);
        }
    }
    else
    {
        xmlNodePtr own = xmlSecFindParent(transform->hereNode, xmlSecNodeSignature, xmlSecDSigNs);
        if (own != nullptr)
        {
            xmlXPathNodeSetAddUnique(excluded, own);
        }
    }
    // Tree inversion keeps a node only if neither it nor an ancestor is in the excluded set:
    // excluding a Signature also drops its SignedInfo. On success the new set owns excluded, which
    // is why it is freed by hand only on the failure paths.
    xmlSecNodeSetPtr outside = xmlSecNodeSetCreate(doc, excluded, xmlSecNodeSetTreeInvert);
    if (outside == nullptr)
    {
        xmlXPathFreeNodeSet(excluded);
        return -1;
    }
    // The new set joins the input's list, which the transform context frees as a whole.
    transform->outNodes = xmlSecNodeSetAdd(transform->inNodes, outside, xmlSecNodeSetIntersection);
    return transform->outNodes != nullptr ? 0 : -1;
}

// The initialisers are positional, in the order of xmlsec's structure; the default push and pop
// functions are what lead to Execute.
xmlSecTransformKlass g_FilterKlass = {
    sizeof(xmlSecTransformKlass),
    FILTER_SIZE,
    BAD_CAST "xpath",
    BAD_CAST CsXmlDSignaturePolicy::XPATH_FILTER,
    xmlSecTransformUsageDSigTransform,
    Initialize,
    Finalize,
    ReadNode,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    xmlSecTransformDefaultGetDataType,
    nullptr,
    nullptr,
    xmlSecTransformDefaultPushXml,
    xmlSecTransformDefaultPopXml,
    Execute,
    nullptr,
    nullptr,
};
} // namespace

// Returns the same address at each call, which the lookup by class pointer in the algorithm table
// depends on.
const _xmlSecTransformKlass* CsXmlDSignatureFilterGetKlass()
{
    return &g_FilterKlass;
}

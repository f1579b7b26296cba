// SPDX-License-Identifier: MIT
#pragma once

struct _xmlSecTransformKlass;

// An XPath filter transform (href of XML Signature 6.6.3) that understands only the ISDOC filters of
// CsXmlDSignaturePolicy and computes their node set in one pass: the signatures to leave out are collected
// once and the input set is intersected with their inverted subtrees, so that membership costs the depth
// of a node instead of the size of the document. Any other expression fails when the transform is read.
const _xmlSecTransformKlass* CsXmlDSignatureFilterGetKlass();

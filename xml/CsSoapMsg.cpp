// SPDX-License-Identifier: MIT
#include "xml/CsSoapMsg.h"

#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

#include <ctime>

namespace
{
// SOAP 1.1 (W3C Note, 2000), XML Schema (2001) and OASIS WSS 1.0 (2004/01) namespace names.
const char* const kSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kXsdNs = "http://www.w3.org/2001/XMLSchema";
const char* const kWsseNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char* const kWsuNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char* const kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
// The SOAP encoding namespace published with the SOAP 1.2 working draft of December 2001; messages of this
// library have always carried it.
const char* const kEncodingStyle = "http://www.w3.org/2001/12/soap-encoding";

CString Declaration(const char* prefix, const char* uri)
{
    return CString("xmlns:") + prefix + "=" + uri;
}

// soap, xsi, wsse, wsu and dsig: the list under which the security header is looked for.
CString FullNamespaces()
{
    return Declaration("soap", kSoapNs) + " " + Declaration("xsi", kXsiNs) + " " + Declaration("wsse", kWsseNs) + " " +
           Declaration("wsu", kWsuNs) + " " + Declaration("dsig", kDsigNs);
}

// soap, wsse and dsig: the list under which a signed copy is reworked.
CString SigningNamespaces()
{
    return Declaration("wsse", kWsseNs) + " " + Declaration("soap", kSoapNs) + " " + Declaration("dsig", kDsigNs);
}

// WS-Security 1.0 identifiers: the Base64 encoding type of a binary token, and the value type of a token
// holding a single X.509 certificate.
const char* const kBase64Encoding =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
const char* const kX509ValueType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";

// What SignX509 returns on each of its failures. The handle is default-constructed and not set to
// null, unlike the one GetInnerDocument gives for an uninitialised message.
CsXmlDocPtr NoSignedDocument()
{
    CsXmlDocPtr empty;
    return empty;
}

CString UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own structure, so threads making tokens at the same time do not
    // share a buffer. The text is 20 characters, as in 2024-01-02T03:04:05Z, and fits the 32 bytes
    // with its terminator.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return CString(text);
}
} // namespace

template class SmartPtr<CsSoapMsg>;

CsSoapMsgPtr::CsSoapMsgPtr() : SmartPtr<CsSoapMsg>(new CsSoapMsg(1)) {}
// A literal 0 picks this constructor and not the one taking a pointer, because it matches int
// exactly.
CsSoapMsgPtr::CsSoapMsgPtr(int) {}
CsSoapMsgPtr::CsSoapMsgPtr(CsSoapMsg* p) : SmartPtr<CsSoapMsg>(p) {}
CsSoapMsgPtr::CsSoapMsgPtr(const CsSoapMsgPtr& other) : SmartPtr<CsSoapMsg>(other) {}
// The parameter has a name and is therefore an lvalue here: the base is copied, and the source
// handle keeps its message.
CsSoapMsgPtr::CsSoapMsgPtr(CsSoapMsgPtr&& other) : SmartPtr<CsSoapMsg>(other) {}
CsSoapMsgPtr::~CsSoapMsgPtr() = default;

CsSoapMsgPtr& CsSoapMsgPtr::operator=(const CsSoapMsgPtr& other)
{
    SmartPtr<CsSoapMsg>::operator=(other);
    return *this;
}

CsSoapMsgPtr& CsSoapMsgPtr::operator=(CsSoapMsg* p)
{
    SmartPtr<CsSoapMsg>::operator=(p);
    return *this;
}

const CString CsSoapMsg::SOAP_ENVELOPE_ABSOLUTE_PATH = "//soap:Envelope";
const CString CsSoapMsg::SOAP_BODY_ABSOLUTE_PATH = "//soap:Envelope/soap:Body";
const CString CsSoapMsg::SOAP_HEADER_ABSOLUTE_PATH = "//soap:Envelope/soap:Header";
// The wsse prefix is not in SOAP_DEFAULT_SELECTION_NAMESPACES, so this path has to be selected
// under FullNamespaces.
const CString CsSoapMsg::SOAP_HEADER_WSSE_ABSOLUTE_PATH = "//soap:Envelope/soap:Header/wsse:Security";
const CString CsSoapMsg::SOAP_FAULT_ABSOLUTE_PATH = "//soap:Envelope/soap:Body/soap:Fault";
// SOAP 1.1 leaves the children of Fault without a namespace, hence no prefix on the last step of
// this path and the three after it.
const CString CsSoapMsg::SOAP_FAULT_CODE_ABSOLUTE_PATH = "//soap:Envelope/soap:Body/soap:Fault/faultcode";
const CString CsSoapMsg::SOAP_FAULT_STRING_ABSOLUTE_PATH = "//soap:Envelope/soap:Body/soap:Fault/faultstring";
const CString CsSoapMsg::SOAP_FAULT_ACTOR_ABSOLUTE_PATH = "//soap:Envelope/soap:Body/soap:Fault/faultactor";
const CString CsSoapMsg::SOAP_FAULT_DETAIL_ABSOLUTE_PATH = "//soap:Envelope/soap:Body/soap:Fault/detail";
const CString CsSoapMsg::SOAP_DEFAULT_SELECTION_NAMESPACES =
    CString("xmlns:soap=") + kSoapNs + " xmlns:xsi=" + kXsiNs;

CsSoapMsg::CsSoapMsg(int useEncodingStyle) : m_bUseEncodingStyle(useEncodingStyle)
{
    InitializeEmptyMessage();
}

CsSoapMsg::~CsSoapMsg()
{
    DestroyDocument();
}

CsSoapMsgPtr CsSoapMsg::CreateSoap(CsXmlDocPtr payload)
{
    CsSoapMsgPtr message(new CsSoapMsg(1));
    message->PackDocument(payload);
    return message;
}

int CsSoapMsg::IsInitialized() const
{
    return m_pXmlDoc.Ptr() != nullptr ? 1 : 0;
}

void CsSoapMsg::DestroyDocument()
{
    // Only this message's hold on the document ends here. A fault handed out earlier has its own
    // handle in pDocument and can still use its detail node.
    if (m_pXmlDoc.Ptr() != nullptr)
    {
        m_pXmlDoc = static_cast<CsXmlDoc*>(nullptr);
    }
}

CsXmlDocPtr CsSoapMsg::GetUnderlyingXmlDoc() const
{
    return m_pXmlDoc;
}

void CsSoapMsg::InitializeEmptyMessage()
{
    // The new document is built in a local handle and becomes the message's only in the last step.
    // If the envelope cannot be made, the message stays without a document, which is what
    // IsInitialized reports as 0.
    DestroyDocument();
    CsXmlDocPtr doc(new CsXmlDoc());
    doc->CreateNewDocument();
    // This binds the soap prefix on the root element. The soap:encodingStyle, soap:Body and
    // soap:Header made later are given only a prefixed name, without a URI.
    CsXmlNodePtr envelope = doc->AppendChild(doc->CreateFreeElementWithNS("soap:Envelope", "soap", kSoapNs));
    if (envelope.Ptr() == nullptr)
    {
        return;
    }
    doc->AddDocumentNamespace("xsi", kXsiNs);
    doc->AddDocumentNamespace("xsd", kXsdNs);
    if (m_bUseEncodingStyle)
    {
        envelope->AppendChild(envelope->CreateFreeAttribute("soap:encodingStyle", CString(kEncodingStyle)));
    }
    envelope->AppendChild(envelope->CreateFreeElement("soap:Body"));
    m_pXmlDoc = doc;
}

void CsSoapMsg::InitializeMessage(CString text, int takeTextAsIs)
{
    DestroyDocument();
    CsXmlDocPtr doc(new CsXmlDoc());
    doc->Load(text, takeTextAsIs);
    // The document has to be in place before the checks, since HasEnvelope and HasBodyRoot search
    // m_pXmlDoc. The result of the parse is not looked at: text that gives no envelope with a body
    // fails the checks, and the document is dropped again.
    m_pXmlDoc = doc;
    if (!HasEnvelope() || !HasBodyRoot())
    {
        DestroyDocument();
    }
}

int CsSoapMsg::Load(const CString& text, int takeTextAsIs)
{
    // The former message is given up before the new text is parsed, so after a result of 0 the old
    // content is gone too.
    InitializeMessage(text, takeTextAsIs);
    return IsInitialized();
}

int CsSoapMsg::Load(CsXmlDocPtr document)
{
    if (document.Ptr() == nullptr)
    {
        return 0;
    }
    // The document's text is already in its own encoding: parsed as it is, so it is decoded once.
    return Load(document->GetText().m_Value, 1);
}

int CsSoapMsg::PackDocument(CsXmlDocPtr payload)
{
    // The reset comes before the payload is checked: with a null payload the result is 0 and the
    // message is left as an empty envelope, not as it was.
    InitializeEmptyMessage();
    CsXmlNodePtr body = GetMsgBodyRoot();
    if (!IsInitialized() || body.Ptr() == nullptr || payload.Ptr() == nullptr)
    {
        return 0;
    }
    return body->IncludeDocument(payload).Ptr() != nullptr ? 1 : 0;
}

CString CsSoapMsg::GetText(int convertOutput)
{
    if (!IsInitialized())
    {
        return CString();
    }
    m_pXmlDoc->SetConvertOutputXMLString(convertOutput);
    return m_pXmlDoc->GetText().m_Value;
}

CsXmlDocPtr CsSoapMsg::GetInnerDocument()
{
    return IsInitialized() ? m_pXmlDoc->Copy() : CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
}

CsXmlNodePtr CsSoapMsg::SelectWithDefaultNamespaces(const CString& xpath) const
{
    if (!IsInitialized())
    {
        return CsXmlNodePtr();
    }
    // The list is set on every call because other methods put a longer one on the same document.
    // It also stays there afterwards: a caller that needs wsse, wsu or dsig must set
    // FullNamespaces after its last call to this method or to a helper built on it, such as
    // GetMsgBodyRoot.
    m_pXmlDoc->SetSelectionNamespace(SOAP_DEFAULT_SELECTION_NAMESPACES);
    return m_pXmlDoc->SelectNode(xpath);
}

CsXmlNodePtr CsSoapMsg::GetMsgBodyRoot()
{
    return SelectWithDefaultNamespaces(SOAP_BODY_ABSOLUTE_PATH);
}

int CsSoapMsg::HasEnvelope()
{
    return SelectWithDefaultNamespaces(SOAP_ENVELOPE_ABSOLUTE_PATH).Ptr() != nullptr ? 1 : 0;
}

int CsSoapMsg::HasBodyRoot()
{
    return GetMsgBodyRoot().Ptr() != nullptr ? 1 : 0;
}

int CsSoapMsg::HasHeader()
{
    return SelectWithDefaultNamespaces(SOAP_HEADER_ABSOLUTE_PATH).Ptr() != nullptr ? 1 : 0;
}

int CsSoapMsg::HasWSSEHeader()
{
    if (!IsInitialized())
    {
        return 0;
    }
    m_pXmlDoc->SetSelectionNamespace(FullNamespaces());
    return m_pXmlDoc->SelectNode(SOAP_HEADER_WSSE_ABSOLUTE_PATH).Ptr() != nullptr ? 1 : 0;
}

CString CsSoapMsg::GetValueFromXPath(const CString& xpath) const
{
    CsXmlNodePtr node = SelectWithDefaultNamespaces(xpath);
    // A missing node and a node with an empty value both give an empty text; where the difference
    // matters, select the node itself.
    return node.Ptr() != nullptr ? node->GetValue().m_Value : CString();
}

CsXmlNodePtr CsSoapMsg::CreateHeader()
{
    if (!IsInitialized())
    {
        return CsXmlNodePtr();
    }
    // A header that is already there is returned as it is, so repeated calls do not add a second
    // one.
    CsXmlNodePtr header = SelectWithDefaultNamespaces(SOAP_HEADER_ABSOLUTE_PATH);
    if (header.Ptr() != nullptr)
    {
        return header;
    }
    CsXmlNodePtr root = m_pXmlDoc->GetDocumentRootElement();
    if (root.Ptr() == nullptr)
    {
        return CsXmlNodePtr();
    }
    // The header goes before the body: the body is taken out and appended again after it.
    CsXmlNodePtr body = GetMsgBodyRoot();
    if (body.Ptr() != nullptr)
    {
        body->Remove();
    }
    header = root->AppendChild(root->CreateFreeElement("soap:Header"));
    // The body goes back even when the header could not be made, so that failure does not cost the
    // message its content.
    if (body.Ptr() != nullptr)
    {
        root->AppendChild(body);
    }
    return header;
}

CsXmlNodePtr CsSoapMsg::CreateWSSEHeader()
{
    if (!IsInitialized())
    {
        return CsXmlNodePtr();
    }
    if (HasWSSEHeader())
    {
        m_pXmlDoc->SetSelectionNamespace(FullNamespaces());
        return m_pXmlDoc->SelectNode(SOAP_HEADER_WSSE_ABSOLUTE_PATH);
    }
    // CreateHeader may take the body out and append it again, and it leaves the default selection
    // list on the document.
    CsXmlNodePtr header = CreateHeader();
    if (header.Ptr() == nullptr)
    {
        return CsXmlNodePtr();
    }
    CsXmlNodePtr security = header->AppendChild(header->CreateFreeElementWithNS("wsse:Security", "wsse", kWsseNs));
    if (security.Ptr() != nullptr)
    {
        // Declares wsu where the tokens will stand, for the wsu:Created of a username token and
        // the wsu:Id of a binary one.
        security->AddNamespace("wsu", kWsuNs);
    }
    return security;
}

CsXmlNodePtr CsSoapMsg::CreateWSSEUsernameToken(CString user, CString password, int /*unused*/, int addCreated)
{
    CsXmlNodePtr security = CreateWSSEHeader();
    if (security.Ptr() == nullptr)
    {
        return CsXmlNodePtr();
    }
    // There is no search for an existing token: each call appends a further UsernameToken to the
    // same security header.
    CsXmlNodePtr token = security->AppendChild(security->CreateFreeElement("wsse:UsernameToken"));
    if (token.Ptr() == nullptr)
    {
        return CsXmlNodePtr();
    }
    token->AppendChild(token->CreateFreeElement("wsse:Username", user));
    token->AppendChild(token->CreateFreeElement("wsse:Password", password));
    if (addCreated)
    {
        // A zoned time (WSS 1.0 utility schema: xsd:dateTime in UTC), so the peer reads the same instant.
        token->AppendChild(token->CreateFreeElement("wsu:Created", UtcNow()));
    }
    return token;
}

// Prepares the message, has the document make a signed copy, then reworks KeyInfo in that copy if
// a token is wanted. The preparation stays in the message: the security header, the body's wsu:Id
// and, with useBinarySecurityToken, a token element without a value. Any step that fails gives up
// the whole result.
CsXmlDocPtr CsSoapMsg::SignX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, int useBinarySecurityToken)
{
    CsXmlNodePtr security = CreateWSSEHeader();
    // Selected after CreateWSSEHeader, which may have moved the body behind a new header.
    CsXmlNodePtr body = GetMsgBodyRoot();
    if (security.Ptr() == nullptr || body.Ptr() == nullptr)
    {
        return NoSignedDocument();
    }
    body->AddNamespace("wsu", kWsuNs);
    // GetMsgBodyRoot has just set the default list, which lacks wsu and wsse; the two selections
    // below need both.
    m_pXmlDoc->SetSelectionNamespace(FullNamespaces());
    // A message signed again keeps its one Id and its one token.
    CsXmlNodePtr id = m_pXmlDoc->SelectNode("//soap:Envelope/soap:Body/@wsu:Id");
    if (id.Ptr() == nullptr)
    {
        // Only a body without a wsu:Id gets this one. An Id that came with a loaded message is
        // kept and is the one the signature refers to.
        id = body->AppendChild(body->CreateFreeAttribute("wsu:Id", CString("SoapBody")));
    }
    if (useBinarySecurityToken && security->SelectNode("wsse:BinarySecurityToken").Ptr() == nullptr)
    {
        CsXmlNodePtr token = security->AppendChild(security->CreateFreeElement("wsse:BinarySecurityToken"));
        if (token.Ptr() == nullptr)
        {
            return NoSignedDocument();
        }
        token->AppendChild(token->CreateFreeAttribute("Encoding", CString(kBase64Encoding)));
        token->AppendChild(token->CreateFreeAttribute("ValueType", CString(kX509ValueType)));
        // This value must match the "#x509cert" written into the wsse:Reference at the end, or the
        // signature no longer points to its token.
        token->AppendChild(token->CreateFreeAttribute("wsu:Id", CString("x509cert")));
    }
    if (id.Ptr() == nullptr)
    {
        return NoSignedDocument();
    }
    // The security header is where the signature goes, and the Id attribute names the part to
    // sign. The token is still empty now; it stands in the header, outside the signed body, so
    // filling it later does not change the body's digest.
    CsXmlDocPtr result = m_pXmlDoc->SignX509Part(algorithm, cert, security, CsXmlAttributePtr(id));
    if (result.Ptr() == nullptr)
    {
        return NoSignedDocument();
    }
    if (!useBinarySecurityToken)
    {
        return result;
    }
    // The certificate moves from the signature's KeyInfo into the token, which KeyInfo then references.
    // KeyInfo lies outside SignedInfo: the signature stays valid.
    result->SetSelectionNamespace(SigningNamespaces());
    // The security handle belongs to the message's document and not to the signed copy, so its
    // node path is used to find the counterpart there.
    CsXmlNodePtr signedSecurity = result->SelectNode(security->GetNodePath());
    CsXmlNodePtr signature =
        signedSecurity.Ptr() != nullptr ? signedSecurity->SelectNode("dsig:Signature") : CsXmlNodePtr();
    CsXmlNodePtr certificate =
        signature.Ptr() != nullptr ? signature->SelectNode("dsig:KeyInfo/dsig:X509Data/dsig:X509Certificate")
                                   : CsXmlNodePtr();
    CsXmlNodePtr token =
        signedSecurity.Ptr() != nullptr ? signedSecurity->SelectNode("wsse:BinarySecurityToken") : CsXmlNodePtr();
    if (certificate.Ptr() == nullptr || token.Ptr() == nullptr)
    {
        return NoSignedDocument();
    }
    // The certificate must be read before the next line removes KeyInfo, because its node lies
    // inside that element.
    token->SetValue(certificate->GetValue().m_Value);
    signature->SelectNode("dsig:KeyInfo")->Remove();
    // Appended as the last child, so the new KeyInfo follows SignedInfo and SignatureValue, the
    // order XML Signature asks for.
    CsXmlNodePtr keyInfo = signature->AppendChild(signature->CreateFreeElementWithNS("dsig:KeyInfo", "dsig", kDsigNs));
    CsXmlNodePtr tokenReference =
        keyInfo.Ptr() != nullptr ? keyInfo->AppendChild(keyInfo->CreateFreeElement("wsse:SecurityTokenReference"))
                                 : CsXmlNodePtr();
    CsXmlNodePtr reference = tokenReference.Ptr() != nullptr
                                 ? tokenReference->AppendChild(tokenReference->CreateFreeElement("wsse:Reference"))
                                 : CsXmlNodePtr();
    // Each step above passes a null handle on, so this one test covers a failure to make KeyInfo,
    // SecurityTokenReference or Reference.
    if (reference.Ptr() == nullptr)
    {
        return NoSignedDocument();
    }
    reference->AppendChild(reference->CreateFreeAttribute("URI", CString("#x509cert")));
    reference->AppendChild(reference->CreateFreeAttribute("ValueType", CString(kX509ValueType)));
    return result;
}

CsSignatureValidationResult::ValidationResult CsSoapMsg::ValidateX509Signature()
{
    if (!IsInitialized())
    {
        return CsSignatureValidationResult::Invalid;
    }
    // The list stays in force for every selection below, down to the one for wsu:Id; a call to a
    // helper with the default list in between would break them.
    m_pXmlDoc->SetSelectionNamespace(FullNamespaces());
    CsXmlNodePtr token = m_pXmlDoc->SelectNode("//soap:Envelope/soap:Header/wsse:Security/wsse:BinarySecurityToken");
    // Undoes the rework of SignX509: the token's text returns to KeyInfo as an X509Certificate,
    // where the verification looks for it. Without a token, KeyInfo is left as it came.
    if (token.Ptr() != nullptr)
    {
        const CString certificate = token->GetValue().m_Value;
        CsXmlNodePtr keyInfo =
            m_pXmlDoc->SelectNode("//soap:Envelope/soap:Header/wsse:Security/dsig:Signature/dsig:KeyInfo");
        if (keyInfo.Ptr() == nullptr)
        {
            // A token alone is not a signature: with no KeyInfo in a dsig:Signature of the
            // security header there is nothing to put the certificate into.
            return CsSignatureValidationResult::NoSignature;
        }
        // An X509Data that is already there is kept. It also makes a second validation of the same
        // message harmless, as the first one has added the element.
        if (keyInfo->SelectNode("dsig:X509Data").Ptr() == nullptr)
        {
            CsXmlNodePtr data = keyInfo->AppendChild(keyInfo->CreateFreeElementWithNS("dsig:X509Data", "dsig", kDsigNs));
            if (data.Ptr() != nullptr)
            {
                data->AppendChild(data->CreateFreeElementWithNS("dsig:X509Certificate", "dsig", kDsigNs))
                    ->SetValue(certificate);
            }
        }
        CsXmlNodePtr tokenReference = keyInfo->SelectNode("wsse:SecurityTokenReference");
        // KeyInfo is not part of SignedInfo, so taking the reference out leaves the signed bytes
        // as they were.
        if (tokenReference.Ptr() != nullptr)
        {
            tokenReference->Remove();
        }
    }
    if (m_pXmlDoc->SelectNode("//soap:Envelope/soap:Body/@wsu:Id").Ptr() == nullptr)
    {
        return CsSignatureValidationResult::Invalid;
    }
    // The canonical text holds the body exactly as signed; the verification parses it anew and accepts
    // only a signature of the one soap:Body, referenced by its Id.
    CString text;
    if (!m_pXmlDoc->SaveToString(text, 1))
    {
        return CsSignatureValidationResult::Error;
    }
    return CsXmlDSignature::VerifyXmlMemoryX509ElementSignature(text, CString(kSoapNs), CString("Body"));
}

int CsSoapMsg::HasFault()
{
    return SelectWithDefaultNamespaces(SOAP_FAULT_ABSOLUTE_PATH).Ptr() != nullptr ? 1 : 0;
}

std::shared_ptr<CsSoapMsgFault> CsSoapMsg::GetFault()
{
    if (!HasFault())
    {
        return nullptr;
    }
    auto fault = std::make_shared<CsSoapMsgFault>();
    // SOAP 1.1 does not require faultactor; a child that is missing gives an empty text here and
    // does not make the fault fail.
    fault->sFaultActor = GetValueFromXPath(SOAP_FAULT_ACTOR_ABSOLUTE_PATH);
    fault->sFaultCode = GetValueFromXPath(SOAP_FAULT_CODE_ABSOLUTE_PATH);
    fault->sFaultString = GetValueFromXPath(SOAP_FAULT_STRING_ABSOLUTE_PATH);
    // The detail is a node of this message's own document and not a copy, so a change made through
    // it changes the message.
    fault->pDetail = SelectWithDefaultNamespaces(SOAP_FAULT_DETAIL_ABSOLUTE_PATH);
    if (fault->pDetail.Ptr() != nullptr)
    {
        fault->pDocument = m_pXmlDoc;
    }
    return fault;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "common/CsCountRefBase.h"
#include "common/HashAlgorithm.h"
#include "common/SmartPtr.h"
#include "platform/CString.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

#include <memory>

// A SOAP fault as read from a message: faultcode, faultstring, faultactor and the detail element (with the
// message document that keeps it alive; both empty when there is no detail).
struct MARKORA_API CsSoapMsgFault
{
    CString sFaultCode;
    CString sFaultString;
    CString sFaultActor;
    CsXmlNodePtr pDetail;
    CsXmlDocPtr pDocument = static_cast<CsXmlDoc*>(nullptr);
};

class CsSoapMsg;

extern template class MARKORA_API SmartPtr<CsSoapMsg>;

// Handle on a message. Default construction makes a new message with the encoding-style attribute; a raw
// pointer given to it is adopted; an int makes an empty handle.
class MARKORA_API CsSoapMsgPtr : public SmartPtr<CsSoapMsg>
{
public:
    CsSoapMsgPtr();
    CsSoapMsgPtr(int);
    CsSoapMsgPtr(CsSoapMsg* p);
    CsSoapMsgPtr(const CsSoapMsgPtr& other);
    CsSoapMsgPtr(CsSoapMsgPtr&& other);
    ~CsSoapMsgPtr();
    CsSoapMsgPtr& operator=(const CsSoapMsgPtr& other);
    CsSoapMsgPtr& operator=(CsSoapMsg* p);
};

// A SOAP 1.1 message held in an XML document: an empty envelope or one loaded from text, a payload packed
// into the body, a WS-Security header with a username token, and SOAP faults. A message whose document is
// gone (a load of text without envelope or body) is uninitialised: every operation then gives 0, an empty
// text or an empty handle. Messages are parsed with the XML layer's safe options.
class MARKORA_API CsSoapMsg : public CsCountRefBase
{
public:
    explicit CsSoapMsg(int useEncodingStyle = 1);
    ~CsSoapMsg() override;

    // A new message (with the encoding style) whose body holds a copy of the payload's root element.
    static CsSoapMsgPtr CreateSoap(CsXmlDocPtr payload);

    // Replaces the message by the parsed text; 1 when it holds an envelope with a body. takeTextAsIs 0
    // converts the text from the caller's code page first.
    int Load(const CString& text, int takeTextAsIs);
    // 0 for an empty handle; otherwise the document's text, loaded as it is.
    int Load(CsXmlDocPtr document);
    // Replaces the message by a new empty envelope whose body holds a copy of the payload's root element.
    int PackDocument(CsXmlDocPtr payload);

    // The message as text; the output-conversion setting stays on the document. Empty when uninitialised.
    CString GetText(int convertOutput);
    // A copy of the message document; an empty handle when uninitialised.
    CsXmlDocPtr GetInnerDocument();
    CsXmlNodePtr GetMsgBodyRoot();
    int HasEnvelope();
    int HasBodyRoot();
    int HasHeader();
    int HasWSSEHeader();

    // The soap:Header, made before the body when missing.
    CsXmlNodePtr CreateHeader();
    // The one wsse:Security element of the message, made when missing.
    CsXmlNodePtr CreateWSSEHeader();
    // Appends a username token with the password in plain text (the peer needs it so): send such a
    // message only over https, which the HTTP sender enforces and always verifies. With addCreated, a
    // wsu:Created of the current time in UTC ("yyyy-MM-ddThh:mm:ssZ"). The int argument has no effect.
    CsXmlNodePtr CreateWSSEUsernameToken(CString user, CString password, int unused, int addCreated);

    // A signed copy of the message: the body gets wsu:Id "SoapBody" (and keeps it), the security header
    // an X.509 signature of the body (exclusive canonicalisation, RSA-SHA256, the asked digest); with
    // useBinarySecurityToken the certificate travels as a wsse:BinarySecurityToken that the signature's
    // KeyInfo references. The message itself stays unsigned. When the message is not initialised or the
    // signing fails (no private key, MD5, ...), a new empty document without root element: never an
    // unsigned copy.
    CsXmlDocPtr SignX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, int useBinarySecurityToken);

    // The verdict on the signature of the body in the security header. A binary security token is moved
    // into the signature's KeyInfo first (the message keeps that change). Invalid when uninitialised,
    // when the body has no wsu:Id, or when the signature covers anything but the one body.
    virtual CsSignatureValidationResult::ValidationResult ValidateX509Signature();
    virtual int HasFault();
    // Empty when the message holds no fault.
    virtual std::shared_ptr<CsSoapMsgFault> GetFault();

protected:
    int IsInitialized() const;
    void DestroyDocument();
    void InitializeEmptyMessage();
    void InitializeMessage(CString text, int takeTextAsIs);
    // The message document itself, shared.
    CsXmlDocPtr GetUnderlyingXmlDoc() const;
    CString GetValueFromXPath(const CString& xpath) const;

    CsXmlDocPtr m_pXmlDoc = static_cast<CsXmlDoc*>(nullptr);
    int m_bUseEncodingStyle;

private:
    CsXmlNodePtr SelectWithDefaultNamespaces(const CString& xpath) const;

    static const CString SOAP_ENVELOPE_ABSOLUTE_PATH;
    static const CString SOAP_BODY_ABSOLUTE_PATH;
    static const CString SOAP_HEADER_ABSOLUTE_PATH;
    static const CString SOAP_HEADER_WSSE_ABSOLUTE_PATH;
    static const CString SOAP_FAULT_ABSOLUTE_PATH;
    static const CString SOAP_FAULT_CODE_ABSOLUTE_PATH;
    static const CString SOAP_FAULT_STRING_ABSOLUTE_PATH;
    static const CString SOAP_FAULT_ACTOR_ABSOLUTE_PATH;
    static const CString SOAP_FAULT_DETAIL_ABSOLUTE_PATH;
    static const CString SOAP_DEFAULT_SELECTION_NAMESPACES;
};

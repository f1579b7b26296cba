// SPDX-License-Identifier: MIT
#include "xml/CsSoapMsg.h"

#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNode.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
// The message's text without the indentation between elements.
std::string Text(CsSoapMsgPtr& message)
{
    // Only whitespace standing between a closing and an opening angle bracket is dropped, so text
    // within an element keeps its spaces. This lets the tests search for neighbouring elements as
    // one string.
    return std::regex_replace(message->GetText(0).Str(), std::regex(">\\s+<"), "><");
}

CsXmlDocPtr Payload()
{
    CsXmlDocPtr payload;
    EXPECT_EQ(1, payload->Load(CString("<faktura xmlns=\"urn:example\"><cislo>2026-1</cislo><text>Žluťoučký</text></faktura>"), 1));
    return payload;
}
} // namespace

TEST(CsSoapMsgTest, EmptyEnvelopeWithAndWithoutEncodingStyle)
{
    // A message built without arguments already holds an envelope with an empty body, and nothing
    // has to be loaded first.
    CsSoapMsgPtr message;
    const std::string text = Text(message);
    EXPECT_NE(std::string::npos, text.find("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"")) << text;
    EXPECT_NE(std::string::npos, text.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    EXPECT_NE(std::string::npos, text.find("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""));
    EXPECT_NE(std::string::npos, text.find("soap:encodingStyle=\"http://www.w3.org/2001/12/soap-encoding\""));
    EXPECT_NE(std::string::npos, text.find("<soap:Body/>"));
    EXPECT_EQ(1, message->HasEnvelope());
    EXPECT_EQ(1, message->HasBodyRoot());
    // No header exists at the start; the next test obtains one through CreateHeader.
    EXPECT_EQ(0, message->HasHeader());

    CsSoapMsgPtr plain(new CsSoapMsg(0));
    EXPECT_EQ(std::string::npos, Text(plain).find("encodingStyle"));
}

TEST(CsSoapMsgTest, PacksPayloadAndBuildsTheSecurityHeader)
{
    CsSoapMsgPtr message = CsSoapMsg::CreateSoap(Payload());
    // The payload's root must follow the body's opening tag directly, with its own default
    // namespace kept.
    EXPECT_NE(std::string::npos, Text(message).find("<soap:Body><faktura xmlns=\"urn:example\">")) << Text(message);

    CsXmlNodePtr header = message->CreateHeader();
    ASSERT_NE(nullptr, header.Ptr());
    // The two results are compared by their path in the document, so a second call has to lead to
    // the header already there.
    EXPECT_EQ(header->GetNodePath(), message->CreateHeader()->GetNodePath()) << "the same header";
    CsXmlNodePtr token = message->CreateWSSEUsernameToken("uživatel", "heslo", 0, 1);
    ASSERT_NE(nullptr, token.Ptr());
    message->CreateWSSEUsernameToken("druhý", "heslo2", 0, 0);
    const std::string text = Text(message);
    // Header before body; one Security element holding both tokens.
    EXPECT_LT(text.find("<soap:Header>"), text.find("<soap:Body>")) << text;
    // The first and the last occurrence share a position when there is a single opening tag, so
    // the second token must have joined the existing Security element. Closing tags start with </
    // and do not match.
    EXPECT_EQ(text.find("<wsse:Security"), text.rfind("<wsse:Security"));
    EXPECT_NE(std::string::npos, text.find("<wsse:Username>uživatel</wsse:Username><wsse:Password>heslo</wsse:Password>"));
    EXPECT_TRUE(std::regex_search(text, std::regex("<wsu:Created>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</wsu:Created>")))
        << "a zoned UTC time";
    EXPECT_EQ(1, message->HasWSSEHeader());
    EXPECT_NE(nullptr, message->GetInnerDocument().Ptr());
}

TEST(CsSoapMsgTest, LoadsOnlyEnvelopesWithABodyAndReadsFaults)
{
    // The prefix here is s, whereas messages built by the class use soap, so the envelope, body
    // and fault have to be recognised by namespace and not by prefix. The fault's own children
    // carry no namespace.
    const std::string fault =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultcode>s:Client</faultcode><faultstring>Neplatná faktura</faultstring><faultactor>urn:a</faultactor>"
        "<detail><kod>42</kod></detail></s:Fault></s:Body></s:Envelope>";
    struct Case
    {
        const char* name;
        std::string text;
        int loaded;
    };
    const Case cases[] = {
        {"fault", fault, 1},
        {"no envelope", "<a/>", 0},
        {"envelope without body", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", 0},
        {"entity declarations", "<!DOCTYPE s [<!ENTITY e \"x\">]><s/>", 0},
        {"not XML", "nic", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with a new message, which by itself has an envelope and a body. The
        // checks after a refused load therefore also show that this initial content is gone, and
        // not just that the new text was turned down.
        CsSoapMsgPtr message;
        EXPECT_EQ(c.loaded, message->Load(CString(c.text.c_str()), 1));
        if (!c.loaded)
        {
            EXPECT_EQ(0, message->HasBodyRoot());
            EXPECT_TRUE(message->GetText(0).IsEmpty());
            // With no envelope to hold it, the security header is not created and the result is
            // null.
            EXPECT_EQ(nullptr, message->CreateWSSEHeader().Ptr());
            EXPECT_EQ(nullptr, message->GetFault());
        }
    }
    CsSoapMsgPtr message;
    ASSERT_EQ(1, message->Load(CString(fault.c_str()), 1));
    const auto record = message->GetFault();
    ASSERT_NE(nullptr, record);
    // The code is kept as written, prefix included.
    EXPECT_EQ(CString("s:Client"), record->sFaultCode);
    EXPECT_EQ(CString("Neplatná faktura"), record->sFaultString);
    EXPECT_EQ(CString("urn:a"), record->sFaultActor);
    // The detail node and its document come as a pair: both are set when the fault has a detail
    // element, and both are null in the message below, which has none.
    ASSERT_NE(nullptr, record->pDetail.Ptr());
    EXPECT_NE(nullptr, record->pDocument.Ptr());

    CsSoapMsgPtr withoutDetail;
    // A fault with nothing but its code still loads and still gives a record.
    ASSERT_EQ(1, withoutDetail->Load(CString("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                             "<s:Fault><faultcode>s:Server</faultcode></s:Fault></s:Body></s:Envelope>"),
                                     1));
    EXPECT_EQ(nullptr, withoutDetail->GetFault()->pDetail.Ptr());
    EXPECT_EQ(nullptr, withoutDetail->GetFault()->pDocument.Ptr());
}

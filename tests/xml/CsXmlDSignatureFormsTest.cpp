// SPDX-License-Identifier: MIT
// The forms of signature that are verified, from both sides: a seeded generator varies every element of a signature
// (its references and their URIs, transforms and their number and order, canonicalisation methods, PrefixLists,
// Manifests, Objects, further Signature elements, KeyInfo with its certificates and RetrievalMethod). Every form the
// signers make is signed with the xmlsec1 command and verified with the verdict xmlsec1 gives; every form outside them
// is refused by the policy with its reason before the engine runs, and the engine with this library's settings alone
// (the policy set aside) refuses it as well or ends harmlessly. Each verification runs in a child process, so that a
// form that once made the engine loop fails its case instead of hanging the program.
#include "../common/TestCertificates.h"
#include "IsdocSamples.h"
#include "SignatureForms.h"
#include "common/CsBase64.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDSignatureOpenSSLExecutor.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using VR = CsSignatureValidationResult;
namespace TC = TestCertificates;

using namespace SignatureForms;

namespace
{
// What a verification in a child process gave; not ended when the child hung (the limit lies far beyond anything a
// verification here takes) or crashed.
struct Outcome
{
    // These starting values survive when ByEngineAlone cannot parse its text: such a run has
    // ended, yet carries -99 and no verdict.
    int iState = -99;
    int iReason = -1;
    long nEngineRuns = 0;
    bool bEnded = false;
};

// Forks, runs the work in the child and brings its Outcome back as raw bytes through a pipe. Both
// ends are the same program, so the layout agrees; this holds only while Outcome has plain
// members, since a pointer or string in it would mean nothing to the parent.
Outcome RunInChild(const std::function<Outcome()>& work)
{
    // The limit is in milliseconds, as poll takes it: two minutes for each child.
    constexpr int kHangMilliseconds = 120000;
    int fds[2];
    if (pipe(fds) != 0)
    {
        return Outcome();
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        Outcome outcome = work();
        // Set only after the work has returned, so a child that crashes or is killed on the way
        // can never report an ended run.
        outcome.bEnded = true;
        const ssize_t written = write(fds[1], &outcome, sizeof outcome);
        // _exit leaves without running exit handlers, static destructors or the flushing of
        // buffers inherited from the parent, all of which belong to the test program itself.
        // Checks of the test framework made in the child would be lost for the same reason; only
        // the Outcome gets out.
        _exit(written == static_cast<ssize_t>(sizeof outcome) ? 0 : 1);
    }
    // The parent must give up its own write end. Otherwise a crashed child would not bring the
    // pipe to its end, and poll would wait the whole two minutes instead of waking at once with a
    // read of 0 bytes.
    close(fds[1]);
    Outcome outcome;
    pollfd ready{fds[0], POLLIN, 0};
    // The order of the conditions matters: read is reached only when poll reports the pipe ready,
    // so it cannot block on a hung child. A timeout (0), an error (-1) and a short read all end in
    // the same fresh Outcome with bEnded false.
    if (pid < 0 || poll(&ready, 1, kHangMilliseconds) != 1 ||
        read(fds[0], &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome))
    {
        outcome = Outcome();
    }
    close(fds[0]);
    // After a failed fork pid is -1, and kill(-1) would signal every process this user may signal,
    // hence the guard. A child that has already ended is not reaped until waitpid, so its number
    // cannot have passed to another process when the signal is sent.
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return outcome;
}

// The executor with the policy set aside: every form goes to the engine under this library's settings.
class EngineOnly : public CsXmlDSignatureOpenSSLExecutor
{
protected:
    // Answers for every node that the form is acceptable and clears both outputs, so a reason
    // found in the report afterwards does not come from the policy.
    bool CheckForm(_xmlNode*, CsSignatureValidationResult::Reason& code, CString& detail) override
    {
        code = CsSignatureValidationResult::ReasonNone;
        detail.Empty();
        return true;
    }
};

// Verifies through the public entry point, policy included. The engine's counter is inherited from
// the parent at the fork, so the runs are taken as a difference inside the child: 0 means the form
// was refused before the engine, 1 that the engine ran once.
Outcome Checked(const std::string& xml)
{
    return RunInChild(
        [&xml]
        {
            const long before = CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount();
            const CsSignatureReport report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(xml.c_str()));
            Outcome outcome;
            outcome.iState = report.GetState();
            outcome.iReason = report.GetReason();
            outcome.nEngineRuns = CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount() - before;
            return outcome;
        });
}

// Parses the text itself and hands the document to EngineOnly, so the same form can be judged
// without the policy. nEngineRuns is not filled in here and stays 0; callers look at the state and
// at bEnded.
Outcome ByEngineAlone(const std::string& xml)
{
    return RunInChild(
        [&xml]
        {
            Outcome outcome;
            xmlDoc* doc = CsLibXml2Layer::ParseMemory(xml.data(), xml.size(), CString());
            if (doc != nullptr)
            {
                EngineOnly executor;
                const CsSignatureReport report = executor.VerifyX509SignatureReport(doc);
                outcome.iState = report.GetState();
                outcome.iReason = report.GetReason();
                xmlFreeDoc(doc);
            }
            return outcome;
        });
}
} // namespace

class CsXmlDSignatureFormsTest : public ::testing::Test
{
protected:
    // The derived parameterised suite inherits this function and shares the static members. The
    // framework runs one suite after the other and calls set-up and tear-down around each, so
    // everything is made anew for the second suite.
    static void SetUpTestSuite()
    {
        s_pScratch = new IsdocSamples::ScratchFolder();
        // Set before the library is initialised. The forked children and the xmlsec1 commands
        // inherit the environment, so they see the scratch folder too.
        setenv("XDG_DATA_HOME", s_pScratch->PathOf("data").c_str(), 1);
        CsLibXml2Layer::InitializeLibrary();
        // The engine kept started for the whole suite, as a signing keeps it: each child verifies on it rather than
        // starting OpenSSL anew.
        s_pEngine = new CsXmlDSignatureOpenSSLExecutor();
        s_pEngine->InitializeCryptoEngine();
        s_Signer = TC::MakeCert("Velmora Forms Signer", nullptr, -3600, 86400, false);
        s_Others[0] = TC::MakeCert("Velmora Forms Other A", nullptr, -3600, 86400, false);
        s_Others[1] = TC::MakeCert("Velmora Forms Other B", nullptr, -3600, 86400, false);
        // The key file is what xmlsec1 signs with, the certificate file what it verifies with;
        // both must come from the same pair, or xmlsec1 would reject its own signatures.
        TC::WriteText(s_pScratch->PathOf("signer.key"), TC::KeyPem(s_Signer.Key()));
        TC::WriteText(s_pScratch->PathOf("signer.pem"), TC::Pem(s_Signer.Cert()));
    }
    static void TearDownTestSuite()
    {
        // Undoes the set-up in reverse: the engine goes before the library it was started on, and
        // the scratch folder last.
        delete s_pEngine;
        s_pEngine = nullptr;
        CsLibXml2Layer::UninitializeLibrary();
        delete s_pScratch;
        s_pScratch = nullptr;
    }

    // Gives 0 only when the command ran and succeeded. All output is discarded, so a missing
    // xmlsec1 looks the same as one that refused the input.
    static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

    // Without a DTD, xmlsec1 does not know which attributes are Ids. This names Id on
    // SignedProperties as one, so that a reference to "#props" can be resolved. The text starts
    // with a space because callers append it directly to a file name or option.
    static std::string IdOptions() { return std::string(" --id-attr:Id \"") + kXadesNs + ":SignedProperties\""; }

    // The form's template signed by xmlsec1 with the signer's key; empty when xmlsec1 cannot sign it.
    static std::string SignWithXmlsec1(const FormSpec& form)
    {
        const std::string in = s_pScratch->Write("template.xml", DocumentText(form, false));
        const std::string out = s_pScratch->PathOf("signed.xml");
        // Every form uses the same two file names, so the result of the form before is removed
        // first and cannot be taken for this one's.
        std::filesystem::remove(out);
        if (Run("xmlsec1 --sign --privkey-pem " + s_pScratch->PathOf("signer.key") + IdOptions() + " --output " + out +
                " " + in) != 0)
        {
            return "";
        }
        return IsdocSamples::ReadFile(out);
    }

    // XML Signature puts the bare Base64 of the DER encoding here, without PEM's header lines. DER
    // may contain zero bytes, so its length is passed along with the data.
    static std::string Certificate(const TC::Pair& pair)
    {
        const std::string der = TC::Der(pair.Cert());
        return "<ds:X509Certificate>" +
               std::string(CsBase64::ToBase64(der.data(), static_cast<int>(der.size())).GetString()) +
               "</ds:X509Certificate>";
    }

    // KeyInfo (not signed) put in after SignatureValue, and the further signatures after the first.
    static std::string Completed(std::string xml, const FormSpec& form)
    {
        std::string keyInfo = "<ds:KeyInfo>";
        if (form.bKeyName)
        {
            keyInfo += "<ds:KeyName>Velmora Forms Signer</ds:KeyName>";
        }
        if (!form.strRetrievalUri.empty())
        {
            keyInfo += "<ds:RetrievalMethod" + Attribute("URI", form.strRetrievalUri) +
                       " Type=\"http://www.w3.org/2000/09/xmldsig#X509Data\"/>";
        }
        keyInfo += "<ds:X509Data>";
        for (int i = 0; i < form.iCertificates; ++i)
        {
            // Fills the places around the signer with the two other certificates in turn. With
            // iCertificates 3 and iSignerAt 2 the order is Other A, Other B, signer; an iSignerAt
            // outside the range leaves the signer out.
            keyInfo += Certificate(i == form.iSignerAt ? s_Signer : s_Others[i % 2]);
        }
        keyInfo += "</ds:X509Data></ds:KeyInfo>";
        const std::string close = "</ds:SignatureValue>";
        // Adding KeyInfo after signing keeps the signature value good, because that value covers
        // SignedInfo alone. The text must already contain a SignatureValue with the ds prefix.
        xml.insert(xml.find(close) + close.size(), keyInfo);
        // The space at the end of the search text keeps SignatureMethod and SignatureValue from
        // matching. The 15 below is the length of the closing tag, and since KeyInfo is already in
        // place, the copies carry it as well.
        const std::size_t start = xml.find("<ds:Signature ");
        const std::string signature = xml.substr(start, xml.find("</ds:Signature>") + 15 - start);
        std::string after;
        // Further signatures of their own: an Id of the first one is not repeated.
        for (int i = 0; i < form.iCopiesAfter; ++i)
        {
            std::string copy = signature;
            for (const std::string id : {"sig1", "props", "extra"})
            {
                // Skips the 4 characters of Id=" and the name, so the suffix lands before the
                // closing quote: Id="props" becomes Id="props-copy0" in the first copy. The
                // changed text no longer matches the search, which therefore comes to an end.
                for (std::size_t at = copy.find("Id=\"" + id + "\""); at != std::string::npos;
                     at = copy.find("Id=\"" + id + "\"", at + 1))
                {
                    copy.insert(at + 4 + id.size(), "-copy" + std::to_string(i));
                }
            }
            after += copy;
        }
        for (int i = 0; i < form.iEmptyAfter; ++i)
        {
            // Each empty signature declares the ds prefix itself, as it is placed outside the
            // first signature, where that declaration may not be in scope.
            after += std::string("<ds:Signature xmlns:ds=\"") + kDsNs + "\"/>";
        }
        // The last closing tag is the root's, so the further signatures become its final children,
        // even when the first signature lies elsewhere in the document.
        xml.insert(xml.rfind("</Invoice>"), after);
        return xml;
    }

    // xmlsec1 follows KeyInfo's RetrievalMethod (this library does not: KeyInfo is not signed, and the signer is found
    // among the certificates): it is left out of xmlsec1's copy.
    static bool Xmlsec1Verifies(std::string xml)
    {
        const std::size_t retrieval = xml.find("<ds:RetrievalMethod");
        if (retrieval != std::string::npos)
        {
            // The 2 takes in the "/>" that ends the empty element. The text was passed by value,
            // so the caller's copy keeps its RetrievalMethod.
            xml.erase(retrieval, xml.find("/>", retrieval) + 2 - retrieval);
        }
        // The verdict is xmlsec1's exit status. It is given the signer's certificate directly and
        // need not choose among those in KeyInfo; references are limited to the empty URI and to
        // the same document, and Manifests are left unchecked.
        return Run("xmlsec1 --verify --pubkey-cert-pem " + s_pScratch->PathOf("signer.pem") +
                   " --enabled-reference-uris empty,same-doc --ignore-manifests" + IdOptions() + " " +
                   s_pScratch->Write("check.xml", xml)) == 0;
    }

    static IsdocSamples::ScratchFolder* s_pScratch;
    static CsXmlDSignatureOpenSSLExecutor* s_pEngine;
    static TC::Pair s_Signer;
    static TC::Pair s_Others[2];
};

IsdocSamples::ScratchFolder* CsXmlDSignatureFormsTest::s_pScratch = nullptr;
CsXmlDSignatureOpenSSLExecutor* CsXmlDSignatureFormsTest::s_pEngine = nullptr;
TC::Pair CsXmlDSignatureFormsTest::s_Signer;
TC::Pair CsXmlDSignatureFormsTest::s_Others[2];

namespace
{
// What the engine with this library's settings makes of a refused form: it refuses the chain (no verdict), or the form
// is one whose refusal is the policy's own rule (the engine ignores what is refused, or the rule is not one of cost)
// and the engine only has to end.
enum EngineExpectation
{
    // The parameterised test demands the Error state from the engine for this value. For
    // EngineEnds it demands only that the child finishes, whatever the state.
    EngineRefuses,
    EngineEnds
};

// One way of spoiling an accepted form. The name serves in the trace and, stripped to letters and
// digits, as the test's name, so two entries must still differ after that stripping. The function
// changes the form in place and draws its choices from the generator it is given.
struct Mutation
{
    const char* szName;
    VR::Reason eReason;
    EngineExpectation eEngine;
    std::function<void(FormSpec&, Generator&)> apply;
};

// The reference to the whole document, moved to the front, where the engine meets it first.
ReferenceSpec& Whole(FormSpec& f)
{
    // The whole-document reference is recognised by its empty type, not by its URI. Rotating keeps
    // the others in order: [properties, whole] becomes [whole, properties]. When no reference is
    // untyped the first one is returned, so the list must not be empty.
    for (std::size_t i = 0; i < f.lstReferences.size(); ++i)
    {
        if (f.lstReferences[i].strType.empty())
        {
            std::rotate(f.lstReferences.begin(), f.lstReferences.begin() + static_cast<long>(i),
                        f.lstReferences.begin() + static_cast<long>(i) + 1);
            return f.lstReferences.front();
        }
    }
    return f.lstReferences.front();
}

// The signed-properties reference (made when the form has none), moved to the front.
ReferenceSpec& Properties(FormSpec& f, Generator& g)
{
    // Returns a reference into the list, as Whole does, so it must be copied or used before the
    // list is changed again. Calling Whole afterwards puts the document's reference back in front.
    for (std::size_t i = 0; i < f.lstReferences.size(); ++i)
    {
        if (!f.lstReferences[i].strType.empty())
        {
            std::rotate(f.lstReferences.begin(), f.lstReferences.begin() + static_cast<long>(i),
                        f.lstReferences.begin() + static_cast<long>(i) + 1);
            return f.lstReferences.front();
        }
    }
    ReferenceSpec properties;
    properties.strUriAttribute = " URI=\"#props\"";
    properties.strType = kSignedPropertiesType;
    properties.lstTransforms.push_back(g.Canonical());
    f.lstReferences.insert(f.lstReferences.begin(), properties);
    // The new reference points to "#props", so the form must also write the signed properties that
    // carry this Id.
    f.bSignedProperties = true;
    return f.lstReferences.front();
}

// An InclusiveNamespaces element outside the table: its PrefixList too long, with a repeat or an entry that is not a
// prefix, read from an attribute of another namespace (as xmlsec reads it), or followed by another element.
std::string RefusedInclusive(Generator& g)
{
    // Six ways to be refused, drawn evenly. Callers must pair the result with an exclusive
    // canonicalisation, the kind that takes an InclusiveNamespaces element.
    switch (g.Below(6))
    {
    case 0:
        // Between 9 and 48 prefixes, so the shortest list tried is 9 long.
        return PrefixListElement(g.PrefixList(9 + g.Below(40)));
    case 1:
    {
        const std::string list = g.PrefixList(1 + g.Below(6));
        // Appends the first prefix again: "a b" becomes "a b a". With a single prefix find gives
        // npos, substr takes the whole list, and the result is "a a".
        return PrefixListElement(list + " " + list.substr(0, list.find(' ')));
    }
    case 2:
        // "1x" starts with a digit and "a:b" contains a colon; neither can be a namespace prefix.
        // The list before it may be empty.
        return PrefixListElement(g.PrefixList(g.Below(4)) + (g.Chance(50) ? " 1x" : " a:b"));
    case 3:
        // The entries differ and both have the shape of a prefix; what sets this list apart is the
        // double space between them.
        return PrefixListElement("ext  ds");
    case 4:
        return "<ec:InclusiveNamespaces xmlns:ec=\"http://www.w3.org/2001/10/xml-exc-c14n#\" ec:PrefixList=\"" +
               g.PrefixList(9 + g.Below(40)) + "\"/>";
    default:
        return PrefixListElement(g.PrefixList(g.Below(4))) + "<ds:Object/>";
    }
}

// Used for both kinds of reference. Some entries name the same nodes as an accepted URI in another
// spelling: "#%70rops" is "#props" once its escape is resolved, and "#xpointer(/)" is the whole
// document. They must be refused all the same, so a policy that normalised URIs before comparing
// would fail here.
const std::vector<std::string> kForeignUris = {"#xpointer(/)",
                                               "#xpointer(id('props'))",
                                               "#xmlns(ds=http://www.w3.org/2000/09/xmldsig#)xpointer(/)",
                                               "#",
                                               "#1props",
                                               "#a:props",
                                               "#props x",
                                               "file:///dev/null",
                                               "http://127.0.0.1:9/invoice.xml",
                                               "other.xml",
                                               "other.xml#props",
                                               "#xpointer(//*[1])",
                                               "#%70rops",
                                               "#xpointer(here())"};

// The position of an entry is the test's parameter and is added to its seed. An entry put in the
// middle shifts the seeds of those behind it and so changes the forms they are tried on; at the
// end it disturbs nothing.
std::vector<Mutation> Mutations()
{
    return {
        {"SignedInfo's canonicalisation off the table", VR::ReasonAlgorithm, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             const std::vector<std::string> uris = {"http://www.w3.org/TR/1999/REC-xslt-19991116",
                                                    "http://www.w3.org/2002/06/xmldsig-filter2", "urn:none", ""};
             f.bOtherC14N = true;
             f.strC14NUri = g.Pick(uris);
             // Any PrefixList the generated form brought along is dropped, so the algorithm is the
             // only thing left to refuse here.
             f.strInclusive.clear();
         }},
        {"SignedInfo's exclusive canonicalisation with a refused PrefixList", VR::ReasonPrefixList, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             // Indices 4 and 5 are the exclusive canonicalisations; the namespace entry further
             // down uses 0 to 3 for the inclusive ones.
             f.iC14N = 4 + g.Below(2);
             f.strInclusive = RefusedInclusive(g);
         }},
        {"a signature method off the table", VR::ReasonAlgorithm, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             const std::vector<std::string> uris = {"http://www.w3.org/2001/04/xmldsig-more#hmac-sha256",
                                                    "http://www.w3.org/2000/09/xmldsig#dsa-sha1", "urn:none"};
             f.strMethod = g.Pick(uris);
         }},
        {"an MD5 signature method", VR::ReasonMd5, EngineRefuses,
         [](FormSpec& f, Generator&) { f.strMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-md5"; }},
        {"a digest off the table", VR::ReasonAlgorithm, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             const std::vector<std::string> uris = {"http://www.w3.org/2001/04/xmlenc#ripemd160", "urn:none"};
             Whole(f).strDigest = g.Pick(uris);
         }},
        {"an MD5 digest", VR::ReasonMd5, EngineRefuses,
         [](FormSpec& f, Generator&) { Whole(f).strDigest = "http://www.w3.org/2001/04/xmldsig-more#md5"; }},
        {"a transform off the table on the whole document", VR::ReasonTransform, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Whole(f);
             const std::vector<TransformKind> kinds = {TXslt, TBase64, TXPath2, TXPointer, TXPathOther, TDecrypt};
             TransformSpec t;
             t.eKind = g.Pick(kinds);
             // The place is drawn from the front to the very end, both included: a list of two
             // steps has three places. The refusal must not depend on what stands before the
             // foreign transform.
             r.lstTransforms.insert(r.lstTransforms.begin() + g.Below(static_cast<int>(r.lstTransforms.size()) + 1), t);
             r.bHasTransforms = true;
         }},
        {"a step of the whole document's transforms repeated", VR::ReasonTransformOrder, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Whole(f);
             const std::vector<TransformSpec> steps = {Step(TEnveloped), Step(TFilterAll), Step(TFilterThis),
                                                       g.Canonical()};
             const TransformSpec repeated = g.Pick(steps);
             // Mostly 2 to 5 copies, and in about one case of ten 1000, so that cost is tried as
             // well as order.
             const int copies = g.Chance(10) ? 1000 : 2 + g.Below(4);
             std::vector<TransformSpec> list;
             for (const TransformSpec& t : r.lstTransforms)
             {
                 // Only the steps before the first canonicalisation are kept. The copies then
                 // follow them directly and are not placed behind a closing canonicalisation,
                 // which would be a different fault of order.
                 if (t.eKind == TCanonical)
                 {
                     break;
                 }
                 list.push_back(t);
             }
             for (int i = 0; i < copies; ++i)
             {
                 // For TFilterThis the copies alternate with TFilterAll: this, all, this. Two
                 // different filters must count as a repetition just as two equal ones do.
                 list.push_back(repeated.eKind == TFilterThis && i % 2 == 1 ? Step(TFilterAll) : repeated);
             }
             r.lstTransforms = list;
             r.bHasTransforms = true;
         }},
        {"the whole document's transforms out of order", VR::ReasonTransformOrder, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Whole(f);
             // No step occurs twice in these lists, so order alone is wrong: canonicalisation
             // before the enveloped-signature transform, a filter before it, and a filter after
             // canonicalisation.
             const std::vector<std::vector<TransformSpec>> orders = {
                 {g.Canonical(), Step(TEnveloped)},
                 {Step(TFilterAll), Step(TEnveloped)},
                 {Step(TEnveloped), g.Canonical(), Step(TFilterThis)},
             };
             r.lstTransforms = g.Pick(orders);
             r.bHasTransforms = true;
         }},
        {"an exclusive canonicalisation of a reference with a refused PrefixList", VR::ReasonPrefixList, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = g.Chance(50) ? Whole(f) : Properties(f, g);
             TransformSpec t;
             t.eKind = TCanonical;
             t.iC14N = 4 + g.Below(2);
             t.strInclusive = RefusedInclusive(g);
             // A closing canonicalisation is replaced, not followed by another. Two in a row would
             // also be a repeated step, and the reason expected here is the PrefixList.
             if (!r.lstTransforms.empty() && r.lstTransforms.back().eKind == TCanonical)
             {
                 r.lstTransforms.back() = t;
             }
             else
             {
                 r.lstTransforms.push_back(t);
             }
             r.bHasTransforms = true;
         }},
        {"a reference to something else than the whole document", VR::ReasonForeignReference, EngineRefuses,
         [](FormSpec& f, Generator& g) { Whole(f).strUriAttribute = Attribute("URI", g.Pick(kForeignUris)); }},
        {"a signed-properties reference in another form", VR::ReasonForeignReference, EngineRefuses,
         [](FormSpec& f, Generator& g) { Properties(f, g).strUriAttribute = Attribute("URI", g.Pick(kForeignUris)); }},
        {"signed properties by an Id outside the signature or shared", VR::ReasonForeignReference, EngineEnds,
         [](FormSpec& f, Generator& g)
         {
             Properties(f, g);
             f.strIdOutside = "props";
             // Must come after Properties, which may set this flag to true. When it stays true the
             // Id occurs both inside and outside the signature; when false, only outside.
             f.bSignedProperties = g.Chance(50);
         }},
        {"a transform of the whole document on the signed properties", VR::ReasonTransform, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Properties(f, g);
             r.lstTransforms.insert(r.lstTransforms.begin(), Step(g.Chance(50) ? TEnveloped : TFilterAll));
             r.bHasTransforms = true;
         }},
        {"canonicalisation of the signed properties repeated", VR::ReasonTransformOrder, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Properties(f, g);
             // Mostly 2 to 4 canonicalisations, sometimes 2000. Their PrefixLists are emptied
             // below so that repetition is the one thing to refuse.
             const int copies = g.Chance(10) ? 2000 : 2 + g.Below(3);
             r.lstTransforms.clear();
             for (int i = 0; i < copies; ++i)
             {
                 r.lstTransforms.push_back(g.Canonical());
                 r.lstTransforms.back().strInclusive.clear();
             }
             r.bHasTransforms = true;
         }},
        {"a second reference to the whole document", VR::ReasonReferenceCount, EngineRefuses,
         [](FormSpec& f, Generator&)
         {
             // Taken as a value, because Whole returns a reference into the list that is about to
             // grow.
             ReferenceSpec copy = Whole(f);
             f.lstReferences.push_back(copy);
         }},
        {"a second signed-properties reference", VR::ReasonTooManyReferences, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec copy = Properties(f, g);
             // Brings the whole document back to the front after Properties had moved its own
             // reference there. The list ends as whole, properties, properties.
             Whole(f);
             f.lstReferences.push_back(copy);
         }},
        {"more references than are read", VR::ReasonTooManyReferences, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec copy = Properties(f, g);
             Whole(f);
             // With the whole document and the properties already present, this makes at least 32
             // references.
             for (int i = 0; i < 30; ++i)
             {
                 f.lstReferences.push_back(copy);
             }
         }},
        {"no reference to the whole document", VR::ReasonReferenceCount, EngineEnds,
         [](FormSpec& f, Generator& g)
         {
             // Copied before the assignment, which replaces the very list the returned reference
             // points into.
             ReferenceSpec properties = Properties(f, g);
             f.lstReferences = {properties};
         }},
        {"a Manifest", VR::ReasonManifest, EngineEnds,
         [](FormSpec& f, Generator& g)
         {
             const std::vector<std::string> uris = {"", "#props", "#xpointer(/)", "#extra"};
             std::string manifest = "<ds:Object><ds:Manifest Id=\"m\">";
             // The count is drawn once, before the loop, giving 1 to 3 references. Drawing it in
             // the condition would change the length on the way and use up the generator
             // differently.
             for (int i = 0, count = 1 + g.Below(3); i < count; ++i)
             {
                 ReferenceSpec r;
                 r.strUriAttribute = Attribute("URI", g.Pick(uris));
                 manifest += ReferenceText(r, true);
             }
             f.strObjects += manifest + "</ds:Manifest></ds:Object>";
         }},
        {"more certificates than are read", VR::ReasonTooManyCertificates, EngineEnds,
         [](FormSpec& f, Generator& g)
         {
             f.iCertificates = 17 + g.Below(24);
             // From 17 to 40 certificates, with the signer first, seventeenth, last or anywhere.
             // The number alone must lead to the refusal, even when the signer is the first one
             // read.
             const std::vector<int> places = {0, 16, f.iCertificates - 1, g.Below(f.iCertificates)};
             f.iSignerAt = g.Pick(places);
         }},
        {"the signature inside the extensions", VR::ReasonNotChildOfRoot, EngineEnds,
         [](FormSpec& f, Generator&) { f.bInExtensions = true; }},
        {"the all-signatures filter beside more signatures than the bound", VR::ReasonTooManySignatures, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Whole(f);
             r.lstTransforms = {Step(TEnveloped), Step(TFilterAll)};
             r.bHasTransforms = true;
             f.iCopiesAfter = g.Below(2);
             // Copies and empty signatures together are at least 8, so with the form's own
             // signature there are 9 or more: one copy brings 7 or more empty ones. About one case
             // in ten draws from a range of 10000.
             f.iEmptyAfter = 8 - f.iCopiesAfter + g.Below(g.Chance(10) ? 10000 : 20);
         }},
        {"inclusive canonicalisation over more namespaces than the bound", VR::ReasonTooManyNamespaces, EngineRefuses,
         [](FormSpec& f, Generator& g)
         {
             ReferenceSpec& r = Whole(f);
             // A closing canonicalisation is turned into an inclusive one. Where there is none,
             // XML Signature applies inclusive canonicalisation by default before the digest, so
             // the form needs no change for the 33 to 232 extra namespaces to count.
             if (!r.lstTransforms.empty() && r.lstTransforms.back().eKind == TCanonical)
             {
                 r.lstTransforms.back().iC14N = g.Below(4);
             }
             f.iExtraNamespaces = 33 + g.Below(200);
         }},
        {"something else than a transform in Transforms", VR::ReasonStructure, EngineRefuses,
         [](FormSpec& f, Generator&)
         {
             ReferenceSpec& r = Whole(f);
             r.strTransformsExtra = "<ds:Object/>";
             r.bHasTransforms = true;
         }},
    };
}
} // namespace

TEST_F(CsXmlDSignatureFormsTest, EveryFormTheSignersMakeIsVerifiedAsXmlsec1VerifiesIt)
{
    // A fixed seed gives the same 40 forms on every run. The trace adds the index and the
    // signature's text, so a failing form can be found again.
    constexpr unsigned kSeed = 20240917;
    Generator generator(kSeed);
    for (int i = 0; i < 40; ++i)
    {
        const FormSpec form = generator.Accepted();
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", form " + std::to_string(i) + ": " +
                     SignatureText(form, true));
        const std::string signedText = SignWithXmlsec1(form);
        ASSERT_FALSE(signedText.empty());
        const std::string xml = Completed(signedText, form);
        std::string tampered = xml;
        // Alters an amount in the signed document without changing its length. The document text
        // must contain "100.00", since replace throws when find gives npos.
        tampered.replace(tampered.find("100.00"), 6, "900.00");
        for (const std::string& text : {xml, tampered})
        {
            const Outcome ours = Checked(text);
            ASSERT_TRUE(ours.bEnded);
            // Expected for the tampered text too: its form is as acceptable as before, and only
            // the engine can see that a digest no longer fits.
            EXPECT_EQ(1, ours.nEngineRuns);
            EXPECT_EQ(VR::ReasonNone, ours.iReason);
            // An expired certificate still counts as valid here, because the comparison is about
            // the signature itself.
            const bool valid = ours.iState == VR::Valid || ours.iState == VR::ValidCertificateExpired;
            EXPECT_TRUE(valid || ours.iState == VR::Invalid) << ours.iState;
            EXPECT_EQ(Xmlsec1Verifies(text), valid);
        }
    }
}

// The shapes that once took the engine minutes, gigabytes or forever, on a small invoice (the benchmark times them
// on large ones): each ends not verified with its reason, before the engine runs, and the engine with this library's
// settings alone ends on each without a valid verdict.
TEST_F(CsXmlDSignatureFormsTest, ShapesThatOnceCostMinutesEndNotVerifiedWithTheirReason)
{
    // The quotes and, below, the greater-than signs are written as entities because these strings
    // go into attribute text unchanged.
    const std::string stringRange = "#xpointer(string-range(//*,&apos;a&apos;))";
    const std::string quartic = "#xpointer(//*[count(//*[count(//*[count(//*)&gt;0])&gt;0])&gt;0])";
    struct Case
    {
        const char* name;
        std::function<void(FormSpec&)> shape;
        VR::Reason reason;
    };
    const auto manifest = [](const std::string& references)
    { return "<ds:Object><ds:Manifest>" + references + "</ds:Manifest></ds:Object>"; };
    const auto typed = [](const std::string& uri)
    {
        // The returned function takes the text by value, since it is called long after the
        // argument is gone.
        return [uri](FormSpec& f)
        {
            ReferenceSpec properties;
            properties.strUriAttribute = " URI=\"" + uri + "\"";
            properties.strType = kSignedPropertiesType;
            f.lstReferences.insert(f.lstReferences.begin(), properties);
            // An element of the signature carries the reference's text as its Id.
            f.strObjects = "<ds:Object><ds:Stand Id=\"" + uri.substr(1) + "\"/></ds:Object>";
        };
    };
    const auto exclusiveOnTheDocument = [](const std::string& list)
    {
        return [list](FormSpec& f)
        {
            TransformSpec t = Step(TCanonical);
            t.iC14N = 4;
            t.strInclusive = PrefixListElement(list);
            f.lstReferences.front().lstTransforms.push_back(t);
        };
    };
    ReferenceSpec empty;
    empty.strUriAttribute = " URI=\"\"";
    empty.bHasTransforms = false;
    ReferenceSpec looping;
    looping.strUriAttribute = " URI=\"" + stringRange + "\"";
    const Case cases[] = {
        {"a Manifest reference #xpointer(string-range(//*,'a'))",
         [&](FormSpec& f) { f.strObjects = manifest(ReferenceText(looping, true)); }, VR::ReasonManifest},
        {"a XAdES-typed reference #xpointer(string-range(...)) named as an Id of the signature", typed(stringRange),
         VR::ReasonForeignReference},
        {"a XAdES-typed quartic XPointer named as an Id of the signature", typed(quartic), VR::ReasonForeignReference},
        {"a quartic XPointer to the whole document",
         [&](FormSpec& f) { f.lstReferences.front().strUriAttribute = " URI=\"" + quartic + "\""; },
         VR::ReasonForeignReference},
        {"2,000 canonicalisations of the signed properties",
         [](FormSpec& f)
         {
             ReferenceSpec properties;
             properties.strUriAttribute = " URI=\"#props\"";
             properties.strType = kSignedPropertiesType;
             properties.lstTransforms.assign(2000, Step(TCanonical));
             f.lstReferences.insert(f.lstReferences.begin(), properties);
             f.bSignedProperties = true;
         },
         VR::ReasonTransformOrder},
        {"1,000 enveloped-signature transforms",
         [](FormSpec& f) { f.lstReferences.front().lstTransforms.assign(1000, Step(TEnveloped)); },
         VR::ReasonTransformOrder},
        {"1,000 ISDOC XPath filters",
         [](FormSpec& f) { f.lstReferences.front().lstTransforms.assign(1000, Step(TFilterAll)); },
         VR::ReasonTransformOrder},
        {"the all-signatures filter and 10,000 empty signatures after the real one",
         [](FormSpec& f)
         {
             f.lstReferences.front().lstTransforms.push_back(Step(TFilterAll));
             f.iEmptyAfter = 10000;
         },
         VR::ReasonTooManySignatures},
        {"250 prefixes declared at the root in an exclusive PrefixList",
         [&](FormSpec& f)
         {
             f.iExtraNamespaces = 250;
             // The helper returns a function, called here at once on the same form, so that the
             // root's 250 extra namespaces and the PrefixList are set together.
             exclusiveOnTheDocument(Numbered("n", 250, " "))(f);
         },
         VR::ReasonPrefixList},
        {"10,000 undeclared prefixes", exclusiveOnTheDocument(Numbered("u", 10000, " ")), VR::ReasonPrefixList},
        {"#default 10,000 times", exclusiveOnTheDocument(Repeated("#default ", 10000)), VR::ReasonPrefixList},
        {"10,000 undeclared prefixes in a PrefixList attribute of another namespace",
         [](FormSpec& f)
         {
             TransformSpec t = Step(TCanonical);
             t.iC14N = 4;
             t.strInclusive = "<ec:InclusiveNamespaces xmlns:ec=\"http://www.w3.org/2001/10/xml-exc-c14n#\" "
                              "ec:PrefixList=\"" +
                              Numbered("u", 10000, " ") + "\"/>";
             f.lstReferences.front().lstTransforms.push_back(t);
         },
         VR::ReasonPrefixList},
        {"100,000 prefixes on SignedInfo's canonicalisation, two certificates",
         [](FormSpec& f)
         {
             f.strInclusive = PrefixListElement(Numbered("s", 100000, " "));
             f.iCertificates = 2;
             // Puts the signer second, behind Other A.
             f.iSignerAt = 1;
         },
         VR::ReasonPrefixList},
        {"a Manifest of 1,000 references to the whole document",
         [&](FormSpec& f) { f.strObjects = manifest(Repeated(ReferenceText(empty, true), 1000)); }, VR::ReasonManifest},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormSpec form = PlainForm();
        c.shape(form);
        // These forms are not signed by xmlsec1: they must be refused by shape alone, before any
        // digest or signature value is looked at.
        const std::string xml = Completed(DocumentText(form, true), form);
        const Outcome ours = Checked(xml);
        ASSERT_TRUE(ours.bEnded) << "the check did not end";
        EXPECT_EQ(VR::Error, ours.iState);
        EXPECT_EQ(c.reason, ours.iReason);
        EXPECT_EQ(0, ours.nEngineRuns);
        const Outcome engine = ByEngineAlone(xml);
        ASSERT_TRUE(engine.bEnded) << "the engine did not end";
        // Weaker than the check on the policy: the engine may report an error or an invalid
        // signature, as long as it ends without calling the form valid.
        EXPECT_NE(VR::Valid, engine.iState);
    }
}

// KeyInfo is not signed and the signer is found among its certificates: a RetrievalMethod is never followed, even one
// whose XPointer would never end, and the signature stays verified.
TEST_F(CsXmlDSignatureFormsTest, RetrievalMethodIsNotFollowed)
{
    FormSpec form = PlainForm();
    form.strRetrievalUri = "#xpointer(string-range(//*,&apos;a&apos;))";
    form.iCertificates = 3;
    form.iSignerAt = 2;
    const std::string signedText = SignWithXmlsec1(form);
    ASSERT_FALSE(signedText.empty());
    const std::string xml = Completed(signedText, form);
    // Both ways are tried so that the result does not rest on the policy: the engine under this
    // library's settings must leave the RetrievalMethod alone by itself. The signer stands third,
    // behind both other certificates.
    for (const Outcome& outcome : {Checked(xml), ByEngineAlone(xml)})
    {
        ASSERT_TRUE(outcome.bEnded);
        EXPECT_EQ(VR::Valid, outcome.iState);
    }
}

// A XAdES-T signature as the XAdES signers write it: the whole document, and the signed properties (signing time, the
// signer's certificate by its digest) canonicalised; the unsigned properties' signature time-stamp added afterwards.
TEST_F(CsXmlDSignatureFormsTest, XadesTSignatureIsVerified)
{
    FormSpec form;
    form.iC14N = 4;
    ReferenceSpec whole;
    whole.strUriAttribute = " URI=\"\"";
    whole.lstTransforms = {Step(TEnveloped), Step(TCanonical)};
    // The last step is the canonicalisation just listed; 4 makes it exclusive, as for SignedInfo
    // and the signed properties.
    whole.lstTransforms.back().iC14N = 4;
    ReferenceSpec properties;
    properties.strUriAttribute = " URI=\"#props\"";
    properties.strType = kSignedPropertiesType;
    properties.lstTransforms = {Step(TCanonical)};
    properties.lstTransforms.back().iC14N = 4;
    form.lstReferences = {whole, properties};
    form.bSignedProperties = true;
    form.iCertificates = 2;
    form.iSignerAt = 0;
    const std::string signedText = SignWithXmlsec1(form);
    ASSERT_FALSE(signedText.empty());
    std::string xml = Completed(signedText, form);
    const std::string qualifying = "</xades:SignedProperties>";
    // Inserted after signing without breaking a digest: the enveloped-signature transform takes
    // the whole Signature out of the document's digest, and the second reference covers
    // SignedProperties only, which ends just before this place.
    xml.insert(xml.find(qualifying) + qualifying.size(),
               "<xades:UnsignedProperties><xades:UnsignedSignatureProperties><xades:SignatureTimeStamp Id=\"ts\">"
               "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
               "<xades:EncapsulatedTimeStamp>MIIBAAYJKoZIhvcNAQcCoIIB</xades:EncapsulatedTimeStamp>"
               "</xades:SignatureTimeStamp></xades:UnsignedSignatureProperties></xades:UnsignedProperties>");
    std::string tampered = xml;
    // Moves the signing time by one day, at the same length of 20 characters. This breaks the
    // digest of the signed properties and shows that their reference is really checked.
    tampered.replace(tampered.find("2024-02-01T10:00:00Z"), 20, "2024-02-02T10:00:00Z");
    for (const auto& [text, valid] : {std::pair{xml, true}, std::pair{tampered, false}})
    {
        const Outcome ours = Checked(text);
        ASSERT_TRUE(ours.bEnded);
        EXPECT_EQ(valid ? VR::Valid : VR::Invalid, ours.iState);
        EXPECT_EQ(valid, Xmlsec1Verifies(text));
    }
}

// One entry per way out of the table, each over forms generated from its own seed.
class CsXmlDSignatureRefusedFormsTest : public CsXmlDSignatureFormsTest,
                                        public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(CsXmlDSignatureRefusedFormsTest, IsRefusedBeforeTheEngineAndByTheEngineItself)
{
    // Copied out of the list, which is a temporary and is gone at the end of this line.
    const Mutation mutation = Mutations()[GetParam()];
    // Each entry has its own seed, so its forms do not depend on which other tests run or in what
    // order. The rounds share one generator, however, so a later round can be repeated only by
    // going through those before it.
    const unsigned seed = 4149 + static_cast<unsigned>(GetParam());
    Generator generator(seed);
    for (int round = 0; round < 8; ++round)
    {
        FormSpec form = generator.Accepted(true);
        mutation.apply(form, generator);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": " + mutation.szName);
        // Signed where xmlsec1 can sign it, so that the engine reaches every part; with stand-in values, the part
        // refused comes first.
        const std::string signedText = SignWithXmlsec1(form);
        // Without a signed text, because xmlsec1 refused the form or failed, the form's own text
        // is used. The checks below stay the same in both cases.
        const std::string xml = Completed(signedText.empty() ? DocumentText(form, true) : signedText, form);
        const Outcome ours = Checked(xml);
        ASSERT_TRUE(ours.bEnded);
        EXPECT_EQ(VR::Error, ours.iState);
        EXPECT_EQ(mutation.eReason, ours.iReason);
        EXPECT_EQ(0, ours.nEngineRuns);
        const Outcome engine = ByEngineAlone(xml);
        ASSERT_TRUE(engine.bEnded);
        // Entries marked EngineEnds have passed once the child has ended, whatever state it
        // reported.
        if (mutation.eEngine == EngineRefuses)
        {
            EXPECT_EQ(VR::Error, engine.iState);
        }
    }
}

// The range stops before the size, so an entry added to Mutations gets its test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Forms, CsXmlDSignatureRefusedFormsTest, ::testing::Range<std::size_t>(0, Mutations().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info)
                         {
                             // The mutation's words run together, each capitalised.
                             std::string name;
                             bool start = true;
                             for (const char* c = Mutations()[info.param].szName; *c != 0; ++c)
                             {
                                 // An apostrophe is dropped without starting a new word, so
                                 // "SignedInfo's canonicalisation" gives
                                 // "SignedInfosCanonicalisation". Every other character that is
                                 // not a letter or digit, such as a space or hyphen, makes the
                                 // next one a capital: "an MD5 digest" becomes "AnMD5Digest".
                                 if (*c == '\'')
                                 {
                                     continue;
                                 }
                                 // The cast is needed because isalnum and toupper are undefined
                                 // for negative values, which a plain char may hold.
                                 if (std::isalnum(static_cast<unsigned char>(*c)) == 0)
                                 {
                                     start = true;
                                     continue;
                                 }
                                 name += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                 start = false;
                             }
                             return name;
                         });

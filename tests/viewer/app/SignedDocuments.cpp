// SPDX-License-Identifier: MIT
#include "SignedDocuments.h"

#include "../../common/TestCertificates.h"
#include "common/CsCertInfo.h"
#include "common/CsCertStore.h"
#include "xml/CsXmlDSignature.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace AppTest
{
namespace TC = TestCertificates;

namespace
{
// A certificate issued by the authority whose subject holds every kind of entry a real qualified certificate's does,
// with the organisational units repeated at the longest value each may have (64 characters): a subject of a few
// thousand characters.
TC::Pair MakeLongSubjectCert(const TC::Pair& issuer)
{
    // The name given here is replaced below. What this call supplies is the key pair, the validity
    // and the link to the issuer.
    TC::Pair pair = TC::MakeCert("placeholder", &issuer, -3600, 365L * 86400, false);
    X509* cert = pair.Cert();
    X509_NAME* name = X509_NAME_new();
    const std::string longest(64, 'x');
    // The first -1 lets OpenSSL measure the value as a C string, the second appends the entry at
    // the end, and 0 starts a new component of the name, so the forty units stay separate entries
    // in the order added.
    auto add = [name](const char* field, const std::string& value)
    {
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                                   -1, -1, 0);
    };
    add("C", "CZ");
    add("ST", "Hlavní město Praha - " + std::string(40, 'P'));
    add("L", "Praha 1 - Staré Město, " + std::string(40, 'L'));
    add("street", "Dlouhá ulice 1234/56, " + std::string(40, 'S'));
    add("O", "Velmora Dlouhá Organizace s.r.o., " + std::string(30, 'O'));
    for (int i = 0; i < 40; ++i)
    {
        // OpenSSL counts the limit of 64 in characters, not UTF-8 bytes: unit 7 has 11 + 50 = 61
        // characters, unit 27 has 62 and is filled with 'b' (27 % 26 = 1).
        add("OU", "Oddělení " + std::to_string(i) + " " + std::string(50, static_cast<char>('a' + i % 26)));
    }
    add("serialNumber", "ICA - " + std::string(50, '7'));
    add("emailAddress", std::string(50, 'e') + "@velmora.example");
    add("CN", "Velmora Dlouhý Podepisující " + std::string(30, 'N'));
    // The certificate takes a copy of the name, so the one built here is still freed. The subject
    // must be set before signing, because the signature covers it.
    X509_set_subject_name(cert, name);
    X509_NAME_free(name);
    X509_sign(cert, issuer.Key(), EVP_sha256());
    return pair;
}
} // namespace

// Defined here so that the header needs no OpenSSL types. The unique_ptr to it needs the complete
// type wherever it is destroyed, so the constructor and destructor must stay below this
// definition.
struct SignedDocuments::Keys
{
    TC::Pair authority;
    TC::Pair foreignAuthority;
    // Needs an entry for each value of Signer: signing looks the pair up with at(), which throws
    // for a missing one.
    std::map<Signer, TC::Pair> signers;
};

// The folder is kept by reference and must outlive this object. The authorities are made first,
// since the signers issued by them are signed with their keys.
SignedDocuments::SignedDocuments(const ScratchFolder& folder) : m_folder(folder), m_pKeys(std::make_unique<Keys>())
{
    Keys& keys = *m_pKeys;
    keys.authority = TC::MakeCert(AuthorityName(), nullptr, -3600, 3650L * 86400, true);
    keys.foreignAuthority = TC::MakeCert("Velmora Foreign CA", nullptr, -3600, 3650L * 86400, true);
    keys.signers[Signer::Trusted] =
        TC::MakeCert(SignerName(), &keys.authority, -3600, 365L * 86400, false, SignerOrganisation());
    keys.signers[Signer::Impostor] =
        TC::MakeCert(SignerName(), nullptr, -3600, 365L * 86400, false, SignerOrganisation());
    // This issuer is not written to the root store below, which is what makes the signer
    // untrusted.
    keys.signers[Signer::UntrustedIssuer] =
        TC::MakeCert(SignerName(), &keys.foreignAuthority, -3600, 365L * 86400, false, SignerOrganisation());
    // The offsets are seconds from now: valid from 400 days ago until 30 days ago, a span of 370
    // days.
    keys.signers[Signer::Expired] =
        TC::MakeCert(SignerName(), &keys.authority, -400L * 86400, -30L * 86400, false, SignerOrganisation());
    keys.signers[Signer::LongSubject] = MakeLongSubjectCert(keys.authority);
    keys.signers[Signer::ShortKey] = TC::MakeCert(SignerName(), &keys.authority, -3600, 365L * 86400, false,
                                                  SignerOrganisation(), 0, TC::MakeKey(1024));
    const std::pair<Signer, std::shared_ptr<EVP_PKEY>> others[] = {{Signer::Rsa512, TC::MakeKey(512)},
                                                                   {Signer::EcP256, TC::MakeEcKey("P-256")},
                                                                   {Signer::EcP192, TC::MakeEcKey("P-192")},
                                                                   {Signer::Dsa1024, TC::MakeDsaKey(1024)}};
    for (const auto& [signer, key] : others)
    {
        keys.signers[signer] =
            TC::MakeCert(SignerName(), &keys.authority, -3600, 365L * 86400, false, SignerOrganisation(), 0, key);
    }
    // The process id keeps test programs running side by side apart. Two of these objects alive in
    // one process would share the file names, and the first destroyed would remove the files of
    // both.
    const std::string trusted = CsCertStore::GetFolder(CsCertStore::storeRoot).GetString();
    const std::string root = trusted + "/velmora-test-authority-" + std::to_string(getpid()) + ".pem";
    TC::WriteText(root, TC::Pem(keys.authority.Cert()));
    m_lstStoreFiles.push_back(root);
    // Beside it an authority of the same name with a key of its own, as one renewed with a new key: a signer is
    // trusted through the one whose key signed it, whichever of the two the check meets first.
    const std::string renewed = trusted + "/velmora-test-authority-0-" + std::to_string(getpid()) + ".pem";
    // A process id has no leading zero, so in name order "-0-" puts this file before the real
    // authority's. No signer is issued with its key, which is dropped once the certificate is
    // written.
    TC::WriteText(
        renewed,
        TC::Pem(
            TC::MakeCert(AuthorityName(), nullptr, -3600, 3650L * 86400, true, "", 0, TC::MakeEcKey("P-256")).Cert()));
    m_lstStoreFiles.push_back(renewed);
}

SignedDocuments::~SignedDocuments()
{
    for (const std::string& file : m_lstStoreFiles)
    {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

std::string SignedDocuments::Sign(Signer signer, const std::string& name,
                                  HashAlgorithm::HashAlgorithmEnum algorithm) const
{
    const std::string path = m_folder.Path() + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(SamplePath("isdoc-pdf_test001.isdoc"), path,
                               std::filesystem::copy_options::overwrite_existing, error);
    // A failed copy is not signed, so an older file under that name cannot pass for the result.
    return !error && SignFile(signer, path, algorithm) ? path : std::string();
}

bool SignedDocuments::SignFile(Signer signer, const std::string& path, HashAlgorithm::HashAlgorithmEnum algorithm) const
{
    const TC::Pair& pair = m_pKeys->signers.at(signer);
    // For the other key types the algorithm argument has no effect; the template in
    // SignWithXmlsec1 fixes the digests.
    if (EVP_PKEY_get_base_id(pair.Key()) != EVP_PKEY_RSA)
    {
        return !SignWithXmlsec1(signer, path).empty();
    }
    // The personal store holds this signer alone while it signs, so that the record found is its own.
    const std::string personal = std::string(CsCertStore::GetFolder(CsCertStore::storeMy).GetString()) +
                                 "/velmora-test-signer-" + std::to_string(getpid()) + ".p12";
    TC::WriteP12(personal, pair);
    // Trusted, Expired, ShortKey and Rsa512 share both subject and issuer, so this lookup could
    // not tell them apart if their files lay in the store together. The names are read from the
    // certificate itself, in the same string form the search uses.
    CsCertInfo record = CsCertInfo::FindBySubject(CsCertInfo(pair.Cert()).GetCertificateName(),
                                                  CsCertInfo(pair.Cert()).GetIssuerName(), CsCertStore::storeMy);
    record.bHasPrivateKey = 1;
    const int signedOk =
        record.IsLoaded() ? CsXmlDSignature::SignXmlFileX509(algorithm, record, CString(path.c_str())) : 0;
    std::error_code error;
    // Removed whether or not the signing worked, and only after it, so the next signer finds the
    // store without this one.
    std::filesystem::remove(personal, error);
    return signedOk == 1;
}

std::string SignedDocuments::SignWithXmlsec1(Signer signer, const std::string& path) const
{
    // The form the program's own signatures have: the whole document, enveloped, exclusive canonicalisation, the
    // signer's certificate in KeyInfo.
    const TC::Pair& pair = m_pKeys->signers.at(signer);
    // The method must match the key type. DSA signs with SHA-1 here, while the document's digest
    // is SHA-256 in both cases.
    const char* method = EVP_PKEY_get_base_id(pair.Key()) == EVP_PKEY_EC
                             ? "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256"
                             : "http://www.w3.org/2000/09/xmldsig#dsa-sha1";
    std::string xml = ReadFile(path);
    // The last closing tag makes the signature the root's last child. A root closed with a
    // namespace prefix is not found, and the file is then left untouched.
    const std::size_t end = xml.rfind("</Invoice>");
    if (end == std::string::npos)
    {
        return std::string();
    }
    // A template: xmlsec1 fills the empty DigestValue, SignatureValue and X509Data. The enveloped
    // transform leaves the signature out of the digest, which would otherwise depend on its own
    // value.
    xml.insert(end, std::string("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
                                "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
                                "<ds:SignatureMethod Algorithm=\"") +
                        method +
                        "\"/><ds:Reference URI=\"\"><ds:Transforms><ds:Transform "
                        "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>"
                        "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue/>"
                        "</ds:Reference></ds:SignedInfo><ds:SignatureValue/><ds:KeyInfo><ds:X509Data/>"
                        "</ds:KeyInfo></ds:Signature>");
    const std::string base = path + ".xmlsec1";
    TC::WriteText(base + ".xml", xml);
    TC::WriteText(base + ".key", TC::KeyPem(pair.Key()));
    TC::WriteText(base + ".crt", TC::Pem(pair.Cert()));
    std::error_code error;
    // The unsigned invoice goes first, so that a failed run cannot leave it at the path as if it
    // were signed.
    std::filesystem::remove(path, error);
    // The certificate after the comma is the one placed in X509Data. The quotes allow spaces in
    // the path, but it must hold no apostrophe or comma.
    const std::string command = "xmlsec1 --sign --privkey-pem '" + base + ".key," + base + ".crt' --output '" + path +
                                "' '" + base + ".xml' >/dev/null 2>&1";
    // A missing xmlsec1 also counts as failure: the shell then ends with a status other than 0.
    const bool signedOk = std::system(command.c_str()) == 0;
    // The helper files, the private key among them, go after success and failure alike.
    for (const char* extension : {".xml", ".key", ".crt"})
    {
        std::filesystem::remove(base + extension, error);
    }
    return signedOk ? path : std::string();
}
} // namespace AppTest

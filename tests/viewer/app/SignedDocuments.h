// SPDX-License-Identifier: MIT
#pragma once

#include "AppTestSupport.h"
#include "common/HashAlgorithm.h"

#include <memory>
#include <string>
#include <vector>

// Documents signed in the test itself, for what the viewer shows of who signed: an authority placed in the trusted
// "Root" folder of the current $XDG_DATA_HOME, and signers made with OpenSSL at test time. The files put into the
// certificate stores are removed again at the end.
namespace AppTest
{
enum class Signer
{
    Trusted,         // issued by the trusted authority, valid now
    Impostor,        // self-signed, with the trusted signer's very name
    UntrustedIssuer, // the signer's name, issued by an authority nobody trusts
    Expired,         // issued by the trusted authority, validity ended a month ago
    LongSubject,     // issued by the trusted authority, a subject of the most entries a name can carry
    ShortKey,        // issued by the trusted authority, an RSA key of 1024 bits
    // Issued by the trusted authority with keys of other types and lengths; the EC and DSA ones sign through the
    // xmlsec1 command, since the program signs with RSA keys only.
    Rsa512,
    EcP256,
    EcP192,
    Dsa1024,
};

class SignedDocuments
{
public:
    explicit SignedDocuments(const ScratchFolder& folder);
    ~SignedDocuments();
    SignedDocuments(const SignedDocuments&) = delete;
    SignedDocuments& operator=(const SignedDocuments&) = delete;

    // A copy of an unsigned sample invoice signed by the signer, written to the scratch folder under the name; empty
    // when it could not be signed. The algorithm is the digest of an RSA signer's signature (SHA-256 for the others).
    std::string Sign(Signer signer, const std::string& name,
                     HashAlgorithm::HashAlgorithmEnum algorithm = HashAlgorithm::haSHA256) const;
    // The invoice at path signed in place by the signer; false when it could not be signed.
    bool SignFile(Signer signer, const std::string& path,
                  HashAlgorithm::HashAlgorithmEnum algorithm = HashAlgorithm::haSHA256) const;
    // The common name every signer but the long one carries.
    static const char* SignerName() { return "Velmora Dodavatel s.r.o."; }
    // Their organisation: a comma in it, which the string form of a name escapes.
    static const char* SignerOrganisation() { return "Velmora Dodavatel, a.s."; }
    static const char* AuthorityName() { return "Velmora Test CA"; }

private:
    std::string SignWithXmlsec1(Signer signer, const std::string& path) const;

    struct Keys;
    const ScratchFolder& m_folder;
    std::unique_ptr<Keys> m_pKeys;
    std::vector<std::string> m_lstStoreFiles;
};
} // namespace AppTest

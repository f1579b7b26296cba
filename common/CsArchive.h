// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/Decimal.h"
#include "common/IQvnArchivable.h"
#include "platform/CMap.h"
#include "platform/COleCurrency.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <vector>

class CArchive;
typedef struct evp_cipher_st EVP_CIPHER;

// A keyed store of named values over a framework archive: every value is exchanged as text under a key (the
// pushed prefixes followed by its name), and the whole map is read when a loading archive is attached and
// written when a storing one is released. A key missing on loading leaves its variable as it was. Texts can
// be kept enciphered (OpenSSL EVP, key and vector derived from a pass phrase by EVP_BytesToKey with SHA-256,
// no salt, one round) and carried as Base64 in lines of 64 characters.
//
// Ciphers by number: 0 AES-128-CBC, 1 AES-256-CBC, 2 3DES-CBC (DES-EDE3), 3 Camellia-256-CBC. Any other
// number enciphers nothing (an empty result).
class COMMON_API CsArchive
{
public:
    // The archive is not owned; a loading one is read at once (a damaged map keeps what was read before
    // the damage). A null archive gives an empty object that never writes.
    explicit CsArchive(CArchive* archive);
    // A storing archive receives the map here; its exceptions pass.
    virtual ~CsArchive() noexcept(false);
    CsArchive(const CsArchive&) = delete;
    CsArchive& operator=(const CsArchive&) = delete;

    bool IsStoring() const { return m_bStoring != 0; }

    CString MakeKey(const CString& name) const;
    void PushPrefix(const CString& prefix, const CString& name);
    void PopPrefix();
    static CString ItemKey(const CString& name, int index);

    void Exchange(int& value, const CString& name);
    // long and unsigned long are written whole (64 bits); the other integers as "%d", as they always were.
    void Exchange(long& value, const CString& name);
    void Exchange(unsigned int& value, const CString& name);
    void Exchange(unsigned long& value, const CString& name);
    void Exchange(short& value, const CString& name);
    // Numbers are written with as many digits as they need to read back exactly ("%g" lost digits).
    void Exchange(float& value, const CString& name);
    void Exchange(double& value, const CString& name);
    void Exchange(CString& value, const CString& name);
    void Exchange(COleCurrency& value, const CString& name);
    void Exchange(COleDateTime& value, const CString& name);
    void Exchange(RECT& value, const CString& name);
    void ExchangeObject(IQvnArchivable& object, const CString& prefix, const CString& name);

    // False when the cipher number is not one of 0 to 3 or enciphering fails (storing then writes nothing, not
    // even the flag of ExchangeMaybeEncrypted), or when a stored text cannot be deciphered (the variable then
    // keeps its value). Deciphered texts are wiped from memory once copied to the variable.
    bool ExchangeEncrypted(CString& value, const CString& name, const CString& passPhrase, int cipher);
    bool ExchangeEncrypted(CString& value, const CString& name);
    bool ExchangeMaybeEncrypted(CString& value, const CString& name, const CString& passPhrase, int cipher);
    bool ExchangeMaybeEncrypted(CString& value, const CString& name);

    // An empty text for an empty input and on any failure.
    static CString CipherText(const CString& text, const CString& passPhrase, int cipher, bool encrypt);
    static CString EncryptText(const CString& text, const CString& passPhrase, int cipher);
    static CString DecryptText(const CString& text, const CString& passPhrase, int cipher);
    // On success *out is an array (new[]) the caller deletes; on failure it is null and outLength 0.
    static bool EncryptBytes(const EVP_CIPHER* cipher, const unsigned char* in, int inLength, unsigned char** out,
                             int* outLength, const unsigned char* key, const unsigned char* iv);
    static bool DecryptBytes(const EVP_CIPHER* cipher, const unsigned char* in, int inLength, unsigned char** out,
                             int* outLength, const unsigned char* key, const unsigned char* iv);
    // AES-GCM (selector 0: 128 bits, 1: 256 bits, any other: 192 bits) with the 16-byte tag at the end of the
    // ciphertext. An empty text unless the tag checks.
    static CString DecryptWithKey(const std::vector<unsigned char>& cipherText, const std::vector<unsigned char>& key,
                                  const std::vector<unsigned char>& iv, int selector);
    static Decimal ParseDecimal(const CString& text, LCID locale, const Decimal& defaultValue);

    // The pass phrase of the short forms: the setting "PassPhrase" of group "Archive" in
    // $XDG_CONFIG_HOME/velmora/velmora.conf, or the value archives have always been written with.
    static CString GetDefaultPassPhrase();
    // Overrides the setting for this process; an empty text returns to the setting.
    static void SetDefaultPassPhrase(const CString& passPhrase);
    static constexpr int DEFAULT_CIPHER = 1;

protected:
    bool Lookup(const CString& name, CString& text) const;
    void Store(const CString& name, const CString& text);
    static const EVP_CIPHER* CipherByNumber(int cipher);

    int m_bStoring = 0;
    CMapStringToString m_Map;
    CArchive* m_pArchive = nullptr;
    std::vector<CString> m_Prefixes;
};

// SPDX-License-Identifier: MIT
#include "common/CsArchive.h"

#include "common/CsBase64.h"
#include "common/CsList.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

#include <glib.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// The pass phrase archives of this system have always been enciphered with; kept as the setting's default so
// that those archives stay readable.
constexpr const char* BUILT_IN_PASS_PHRASE = "PLMWA|27HKXVN#60=R381QZ+-NBCW19?";
// DecryptWithKey takes the tag from the end of its input: 50 bytes are 34 of cipher text and 16 of
// tag.
constexpr int GCM_TAG_LENGTH = 16;

// Guards g_PassPhraseOverride, which GetDefaultPassPhrase copies and SetDefaultPassPhrase
// replaces.
std::mutex g_PassPhraseLock;
CString g_PassPhraseOverride;

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// A missing file, group or key leaves the result empty, which GetDefaultPassPhrase takes as not
// set.
CString SettingPassPhrase()
{
    CString result;
    const std::string path = std::string(g_get_user_config_dir()) + "/velmora/velmora.conf";
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr))
    {
        gchar* value = g_key_file_get_string(file, "Archive", "PassPhrase", nullptr);
        if (value != nullptr)
        {
            result = value;
            g_free(value);
        }
    }
    g_key_file_free(file);
    return result;
}

CString FormatDouble(double value)
{
    // The shortest text that reads back as the same double, always with "." and in the C form.
    char buffer[64];
    // to_chars writes no terminating null, so the length comes from result.ptr. The longest
    // results, such as -2.2250738585072014e-308, have 24 characters and fit the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return CString(buffer, static_cast<int>(result.ptr - buffer));
}

// The text as the archive reads numbers: "," taken as "."; the exact C form first ("1e-30" and every digit of
// the shortest text of a double), then a Decimal of US English for the other forms it has always taken.
bool ParseDouble(CString text, double& value)
{
    text.Replace(',', '.');
    CString trimmed = text;
    trimmed.Trim();
    const char* begin = trimmed.GetString();
    const char* end = begin + trimmed.GetLength();
    double exact = 0;
    const auto result = std::from_chars(begin, end, exact);
    // The whole trimmed text must be used up: "12x" stops at the x and goes on to Decimal, as does
    // "+5", because from_chars takes no plus sign.
    if (trimmed.GetLength() > 0 && result.ec == std::errc() && result.ptr == end)
    {
        value = exact;
        return true;
    }
    Decimal parsed;
    return parsed.Parse(text, 1033) && parsed.ToDouble(value);
}

// Overwrites a text that held a secret before its memory goes back to the heap.
void Wipe(CString& text)
{
    std::string& bytes = const_cast<std::string&>(text.Str());
    if (!bytes.empty())
    {
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    text.Empty();
}
} // namespace

// Everything passes through m_Map, from names to texts: loading reads it whole here and the
// Exchange methods look names up in it, while storing only collects texts for the destructor to
// write. A null archive counts as loading with an empty map, so values keep what they held.
CsArchive::CsArchive(CArchive* archive) : m_pArchive(archive)
{
    m_bStoring = archive != nullptr && archive->IsStoring() ? 1 : 0;
    if (archive != nullptr && archive->IsLoading())
    {
        try
        {
            m_Map.Serialize(*archive);
        }
        catch (CArchiveException* e)
        {
            // A damaged or truncated map: keep what was read before the damage.
            e->Delete();
        }
    }
}

// Nothing reaches the CArchive before this point, so it must still be open when this object is
// destroyed. noexcept(false) lets an exception from Serialize reach the caller; with a
// destructor's default noexcept it would end the program.
CsArchive::~CsArchive() noexcept(false)
{
    if (m_pArchive != nullptr && m_bStoring)
    {
        m_Map.Serialize(*m_pArchive);
    }
}

// Joins the prefixes in the order they were pushed, then the name, with nothing between: "Order"
// pushed with "1_" and then the name "Total" give "Order1_Total". Another way of joining would not
// find the entries of existing archives.
CString CsArchive::MakeKey(const CString& name) const
{
    CString key;
    for (const CString& prefix : m_Prefixes)
    {
        key += prefix;
    }
    return key + name;
}

void CsArchive::PushPrefix(const CString& prefix, const CString& name)
{
    m_Prefixes.push_back(prefix + name);
}

void CsArchive::PopPrefix()
{
    if (!m_Prefixes.empty())
    {
        m_Prefixes.pop_back();
    }
}

// Makes "Line_3" from "Line" and 3. The prefixes are added later, by Store and Lookup.
CString CsArchive::ItemKey(const CString& name, int index)
{
    CString key;
    key.Format("%s_%d", name.GetString(), index);
    return key;
}

bool CsArchive::Lookup(const CString& name, CString& text) const
{
    return m_Map.Lookup(MakeKey(name).GetString(), text) != FALSE;
}

void CsArchive::Store(const CString& name, const CString& text)
{
    m_Map.SetAt(MakeKey(name).GetString(), text.GetString());
}

namespace
{
template <class T> CString IntegerText(T value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return CString(buffer, static_cast<int>(result.ptr - buffer));
}
} // namespace

// The 32-bit types keep their "%d" text (unsigned values beyond the signed range appear negative) and are read
// as atol reads: leading blanks, a sign, the digits up to the first other character.
#define VELMORA_ARCHIVE_INTEGER(TYPE)                                                                                  \
    void CsArchive::Exchange(TYPE& value, const CString& name)                                                         \
    {                                                                                                                  \
        CString text;                                                                                                  \
        if (m_bStoring)                                                                                                \
        {                                                                                                              \
            Store(name, IntegerText(static_cast<int>(value)));                                                         \
        }                                                                                                              \
        else if (Lookup(name, text))                                                                                   \
        {                                                                                                              \
            value = static_cast<TYPE>(std::atol(text.GetString()));                                                    \
        }                                                                                                              \
    }

// An unsigned int of 3000000000 is stored as -1294967296; atol reads that into a 64-bit long, and
// the cast gives 3000000000 again. A text without a number loads as 0, a missing name leaves the
// value alone.
VELMORA_ARCHIVE_INTEGER(int)
VELMORA_ARCHIVE_INTEGER(unsigned int)
VELMORA_ARCHIVE_INTEGER(short)
#undef VELMORA_ARCHIVE_INTEGER

// long and unsigned long are 64 bits wide here: their whole value is written, in decimal. Texts within 32 bits
// are the ones older archives hold, read the same way.
void CsArchive::Exchange(long& value, const CString& name)
{
    CString text;
    if (m_bStoring)
    {
        Store(name, IntegerText(value));
    }
    else if (Lookup(name, text))
    {
        value = std::strtol(text.GetString(), nullptr, 10);
    }
}

void CsArchive::Exchange(unsigned long& value, const CString& name)
{
    CString text;
    if (m_bStoring)
    {
        Store(name, IntegerText(value));
        return;
    }
    if (!Lookup(name, text))
    {
        return;
    }
    const char* p = text.GetString();
    // Skips blanks as strtoul would, so that the sign test sees the first real character.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    {
        ++p;
    }
    // strtoul would accept the minus and wrap in 64 bits, turning -1294967296 into
    // 18446744072414584320 instead of 3000000000.
    if (*p == '-')
    {
        // Older archives wrote unsigned values through a signed 32-bit "%d": 3000000000 as -1294967296.
        value = static_cast<unsigned long>(static_cast<std::uint32_t>(std::strtol(p, nullptr, 10)));
        return;
    }
    value = std::strtoul(p, nullptr, 10);
}

void CsArchive::Exchange(double& value, const CString& name)
{
    if (m_bStoring)
    {
        Store(name, FormatDouble(value));
        return;
    }
    CString text;
    if (Lookup(name, text))
    {
        // An entry that cannot be read gives 0; only a missing one leaves the value alone.
        value = 0;
        double parsed = 0;
        if (ParseDouble(text, parsed))
        {
            value = parsed;
        }
    }
}

void CsArchive::Exchange(float& value, const CString& name)
{
    if (m_bStoring)
    {
        char buffer[64];
        // Written from the float itself: 0.1f becomes "0.1", where a detour through double would
        // give "0.10000000149011612".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        Store(name, CString(buffer, static_cast<int>(result.ptr - buffer)));
        return;
    }
    CString text;
    if (!Lookup(name, text))
    {
        return;
    }
    // The shortest text of a float reads back exactly only as a float.
    text.Trim();
    float exact = 0;
    const auto result = std::from_chars(text.GetString(), text.GetString() + text.GetLength(), exact);
    if (text.GetLength() > 0 && result.ec == std::errc() && result.ptr == text.GetString() + text.GetLength())
    {
        value = exact;
        return;
    }
    // Texts that from_chars does not take whole, such as "1,5", go through the double reader,
    // which looks the name up again and accepts the comma.
    double wide = value;
    Exchange(wide, name);
    value = static_cast<float>(wide);
}

void CsArchive::Exchange(CString& value, const CString& name)
{
    if (m_bStoring)
    {
        Store(name, value);
        return;
    }
    CString text;
    if (Lookup(name, text))
    {
        value = text;
    }
}

void CsArchive::Exchange(COleCurrency& value, const CString& name)
{
    if (m_bStoring)
    {
        // The currency's exact decimal text; a currency that is not valid is written as 0.
        Store(name, value.GetStatus() == COleCurrency::valid ? value.Format() : CString("0"));
        return;
    }
    CString text;
    if (Lookup(name, text))
    {
        text.Replace(',', '.');
        COleCurrency parsed;
        // The decimal text is tried first so that its digits need not pass through a double. If
        // "1.5e3" is refused here, ParseDouble makes it 1500 and it is parsed again as "1500".
        if (!parsed.ParseCurrency(text.GetString()))
        {
            double number = 0;
            parsed = COleCurrency();
            if (ParseDouble(text, number))
            {
                parsed.ParseCurrency(FormatDouble(number).GetString());
            }
            if (parsed.GetStatus() != COleCurrency::valid)
            {
                parsed = COleCurrency();
            }
        }
        value = parsed;
    }
}

// A date that is not valid is stored as an empty text, which loads as null.
void CsArchive::Exchange(COleDateTime& value, const CString& name)
{
    if (m_bStoring)
    {
        CString text;
        if (value.GetStatus() == COleDateTime::valid)
        {
            text.Format("%02d.%02d.%04d %02d:%02d:%02d", value.GetDay(), value.GetMonth(), value.GetYear(),
                        value.GetHour(), value.GetMinute(), value.GetSecond());
        }
        Store(name, text);
        return;
    }
    CString text;
    if (!Lookup(name, text))
    {
        return;
    }
    text.Trim();
    // With blanks and colons turned into dots, one split serves both forms: D.M.Y gives three
    // pieces, D.M.Y h:m:s six. The day comes first in the text, while SetDateTime takes the year
    // first. Two blanks in a row add an empty piece, and the count of seven ends as null.
    text.Replace(' ', '.');
    text.Replace(':', '.');
    std::vector<int> pieces;
    int start = 0;
    while (true)
    {
        const int dot = text.Find('.', start);
        CString piece = dot < 0 ? text.Mid(start) : text.Mid(start, dot - start);
        piece.Trim();
        pieces.push_back(std::atoi(piece.GetString()));
        if (dot < 0)
        {
            break;
        }
        start = dot + 1;
    }
    if (pieces.size() == 3)
    {
        value.SetDateTime(pieces[2], pieces[1], pieces[0], 0, 0, 0);
    }
    else if (pieces.size() == 6)
    {
        value.SetDateTime(pieces[2], pieces[1], pieces[0], pieces[3], pieces[4], pieces[5]);
    }
    else
    {
        value.SetStatus(COleDateTime::null);
    }
}

// One entry holds left;top;right;bottom, so "10;20;110;70" loads as left 10, top 20, right 110,
// bottom 70. A text with another number of pieces leaves the caller's rectangle as it was.
void CsArchive::Exchange(RECT& value, const CString& name)
{
    if (m_bStoring)
    {
        CString text;
        text.Format("%d;%d;%d;%d", static_cast<int>(value.left), static_cast<int>(value.top),
                    static_cast<int>(value.right), static_cast<int>(value.bottom));
        Store(name, text);
        return;
    }
    CString text;
    if (!Lookup(name, text))
    {
        return;
    }
    std::vector<LONG> pieces;
    int start = 0;
    while (true)
    {
        const int semicolon = text.Find(';', start);
        const CString piece = semicolon < 0 ? text.Mid(start) : text.Mid(start, semicolon - start);
        pieces.push_back(static_cast<LONG>(std::atoi(piece.GetString())));
        if (semicolon < 0)
        {
            break;
        }
        start = semicolon + 1;
    }
    if (pieces.size() == 4)
    {
        value = RECT{pieces[0], pieces[1], pieces[2], pieces[3]};
    }
}

// The prefix stays pushed while the object serializes its members, so their names are stored
// behind it, and nested objects add theirs in turn. Storing and loading must use the same prefix
// and name.
void CsArchive::ExchangeObject(IQvnArchivable& object, const CString& prefix, const CString& name)
{
    PushPrefix(prefix, name);
    object.Serialize(*this);
    PopPrefix();
}

// False means an unknown cipher, an encryption that gave nothing, or an entry that cannot be
// deciphered; a missing name is true with the value unchanged. Neither pass phrase nor cipher
// number is stored, so loading needs the same ones as storing.
bool CsArchive::ExchangeEncrypted(CString& value, const CString& name, const CString& passPhrase, int cipher)
{
    // A cipher that cannot work loses nothing silently: storing writes nothing and loading reads nothing, and
    // both say so.
    if (CipherByNumber(cipher) == nullptr)
    {
        return false;
    }
    if (m_bStoring)
    {
        const CString enciphered = EncryptText(value, passPhrase, cipher);
        // EncryptText returns an empty text for empty input and for failure alike, so the value
        // itself must tell them apart. Returning before Store keeps a failure from being saved as
        // an empty value.
        if (enciphered.IsEmpty() && !value.IsEmpty())
        {
            return false;
        }
        Store(name, enciphered);
        return true;
    }
    CString text;
    if (!Lookup(name, text))
    {
        return true;
    }
    // An empty entry is a stored empty value. It must be handled before DecryptText, whose empty
    // result counts as failure below.
    if (text.IsEmpty())
    {
        value.Empty();
        return true;
    }
    CString plain = DecryptText(text, passPhrase, cipher);
    if (plain.IsEmpty())
    {
        // Wrong pass phrase or damaged text: the caller hears of it and the value is not replaced by nothing.
        return false;
    }
    value = plain;
    Wipe(plain);
    return true;
}

bool CsArchive::ExchangeEncrypted(CString& value, const CString& name)
{
    return ExchangeEncrypted(value, name, GetDefaultPassPhrase(), DEFAULT_CIPHER);
}

// Storing always enciphers and sets a flag beside the value: "Login" goes with "Login_IsEncrypted"
// = 1. On loading, a missing or zero flag means plain text, so archives with unenciphered values
// still load.
bool CsArchive::ExchangeMaybeEncrypted(CString& value, const CString& name, const CString& passPhrase, int cipher)
{
    if (m_bStoring)
    {
        // The flag is written only with a value that was enciphered.
        if (!ExchangeEncrypted(value, name, passPhrase, cipher))
        {
            return false;
        }
        int encrypted = 1;
        Exchange(encrypted, name + "_IsEncrypted");
        return true;
    }
    int encrypted = 0;
    Exchange(encrypted, name + "_IsEncrypted");
    if (encrypted != 0)
    {
        return ExchangeEncrypted(value, name, passPhrase, cipher);
    }
    Exchange(value, name);
    return true;
}

bool CsArchive::ExchangeMaybeEncrypted(CString& value, const CString& name)
{
    return ExchangeMaybeEncrypted(value, name, GetDefaultPassPhrase(), DEFAULT_CIPHER);
}

// The override wins over the user's setting, and that over the built-in phrase. The inner block
// releases the lock before the setting file is read, so file access does not hold up other
// threads. The file is read again on each call that finds no override.
CString CsArchive::GetDefaultPassPhrase()
{
    {
        std::lock_guard<std::mutex> lock(g_PassPhraseLock);
        if (!g_PassPhraseOverride.IsEmpty())
        {
            return g_PassPhraseOverride;
        }
    }
    const CString setting = SettingPassPhrase();
    return setting.IsEmpty() ? CString(BUILT_IN_PASS_PHRASE) : setting;
}

// An empty pass phrase removes the override. Entries already stored still need the phrase they
// were written with.
void CsArchive::SetDefaultPassPhrase(const CString& passPhrase)
{
    std::lock_guard<std::mutex> lock(g_PassPhraseLock);
    g_PassPhraseOverride = passPhrase;
}

// Entries do not record these numbers, so giving a number another cipher makes texts stored with
// it unreadable.
const EVP_CIPHER* CsArchive::CipherByNumber(int cipher)
{
    switch (cipher)
    {
    case 0:
        return EVP_aes_128_cbc();
    case 1:
        return EVP_aes_256_cbc();
    case 2:
        return EVP_des_ede3_cbc();
    case 3:
        return EVP_camellia_256_cbc();
    default:
        return nullptr;
    }
}

// Serves both directions, so that key and IV are derived alike. Encryption returns Base64,
// decryption takes it back; an empty result stands for empty input and for failure.
CString CsArchive::CipherText(const CString& text, const CString& passPhrase, int cipher, bool encrypt)
{
    if (text.IsEmpty())
    {
        return CString();
    }
    const EVP_CIPHER* evp = CipherByNumber(cipher);
    if (evp == nullptr)
    {
        return CString();
    }
    // Sizes follow the cipher: AES-256-CBC gets a 32-byte key and a 16-byte IV, triple DES 24 and
    // 8.
    std::vector<unsigned char> key(static_cast<std::size_t>(EVP_CIPHER_get_key_length(evp)), 0);
    std::vector<unsigned char> iv(static_cast<std::size_t>(std::max(EVP_CIPHER_get_iv_length(evp), 1)), 0);
    // Key and IV come from the pass phrase alone, with no salt and a count of one, so decryption
    // can derive them again. Another digest, salt or count would make existing entries unreadable.
    if (EVP_BytesToKey(evp, EVP_sha256(), nullptr, reinterpret_cast<const unsigned char*>(passPhrase.GetString()),
                       passPhrase.GetLength(), 1, key.data(), iv.data()) <= 0)
    {
        ERR_clear_error();
        return CString();
    }
    unsigned char* out = nullptr;
    int outLength = 0;
    CString result;
    if (encrypt)
    {
        if (EncryptBytes(evp, reinterpret_cast<const unsigned char*>(text.GetString()), text.GetLength(), &out,
                         &outLength, key.data(), iv.data()))
        {
            result = CsBase64::ToBase64(out, outLength, 64);
        }
    }
    else
    {
        const CsList<unsigned char> bytes(text);
        if (bytes.GetSize() > 0 && DecryptBytes(evp, bytes.GetData(), static_cast<int>(bytes.GetSize()), &out,
                                                &outLength, key.data(), iv.data()))
        {
            result = CString(reinterpret_cast<const char*>(out), outLength);
        }
    }
    // After decryption out holds the plain text, so it is overwritten before it is freed. It stays
    // null when the cipher failed or did not run, which delete[] accepts.
    if (out != nullptr)
    {
        OPENSSL_cleanse(out, static_cast<std::size_t>(outLength));
    }
    delete[] out;
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    ERR_clear_error();
    return result;
}

CString CsArchive::EncryptText(const CString& text, const CString& passPhrase, int cipher)
{
    return CipherText(text, passPhrase, cipher, true);
}

CString CsArchive::DecryptText(const CString& text, const CString& passPhrase, int cipher)
{
    return CipherText(text, passPhrase, cipher, false);
}

namespace
{
// On success the caller owns *out and frees it with delete[]. Both outputs are set before anything
// can fail, so a failure leaves null and 0.
bool RunCipher(bool encrypt, const EVP_CIPHER* cipher, const unsigned char* in, int inLength, unsigned char** out,
               int* outLength, const unsigned char* key, const unsigned char* iv)
{
    *out = nullptr;
    *outLength = 0;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || cipher == nullptr || in == nullptr || inLength < 0 ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1)
    {
        ERR_clear_error();
        return false;
    }
    // Padding adds at most one block: with AES, 20 bytes become 32, and 16 also become 32, which
    // fills the 16 + 16 bytes exactly.
    const int capacity = inLength + EVP_CIPHER_get_block_size(cipher);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(capacity)]());
    int updated = 0;
    int finished = 0;
    // EVP_CipherFinal_ex writes behind what the update wrote, hence the offset. When decrypting it
    // also checks the padding, where a wrong key usually shows.
    const bool ok = EVP_CipherUpdate(ctx.get(), buffer.get(), &updated, in, inLength) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), buffer.get() + updated, &finished) == 1;
    ERR_clear_error();
    if (!ok)
    {
        OPENSSL_cleanse(buffer.get(), static_cast<std::size_t>(capacity));
        return false;
    }
    *out = buffer.release();
    *outLength = updated + finished;
    return true;
}
} // namespace

bool CsArchive::EncryptBytes(const EVP_CIPHER* cipher, const unsigned char* in, int inLength, unsigned char** out,
                             int* outLength, const unsigned char* key, const unsigned char* iv)
{
    return RunCipher(true, cipher, in, inLength, out, outLength, key, iv);
}

bool CsArchive::DecryptBytes(const EVP_CIPHER* cipher, const unsigned char* in, int inLength, unsigned char** out,
                             int* outLength, const unsigned char* key, const unsigned char* iv)
{
    return RunCipher(false, cipher, in, inLength, out, outLength, key, iv);
}

// Deciphers AES-GCM with a ready key instead of a pass phrase. Selector 0 needs a key of 16 bytes,
// 1 one of 32, other values one of 24.
CString CsArchive::DecryptWithKey(const std::vector<unsigned char>& cipherText, const std::vector<unsigned char>& key,
                                  const std::vector<unsigned char>& iv, int selector)
{
    const EVP_CIPHER* cipher =
        selector == 0 ? EVP_aes_128_gcm() : (selector == 1 ? EVP_aes_256_gcm() : EVP_aes_192_gcm());
    // A text shorter than the tag would make dataLength negative, and a key that is too short
    // would be read past its end.
    if (cipherText.size() < static_cast<std::size_t>(GCM_TAG_LENGTH) || iv.empty() ||
        key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)))
    {
        return CString();
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    const int dataLength = static_cast<int>(cipherText.size()) - GCM_TAG_LENGTH;
    std::vector<unsigned char> tag(cipherText.end() - GCM_TAG_LENGTH, cipherText.end());
    std::vector<unsigned char> plain(static_cast<std::size_t>(dataLength) + 16);
    // The order of the calls below matters: first the cipher, then the IV length, then key and IV,
    // and the tag before EVP_DecryptFinal_ex, which compares it.
    int updated = 0;
    int finished = 0;
    // The result counts only when the tag checks: a wrong key or a damaged text gives nothing, never garbage.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), plain.data(), &updated, cipherText.data(), dataLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, GCM_TAG_LENGTH, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), plain.data() + updated, &finished) == 1;
    ERR_clear_error();
    CString result;
    if (ok)
    {
        result = CString(reinterpret_cast<const char*>(plain.data()), updated + finished);
    }
    // EVP_DecryptUpdate writes plain text before the tag is checked, so the buffer is cleared on
    // failure too.
    OPENSSL_cleanse(plain.data(), plain.size());
    return result;
}

// Parses into a local value, so a failed parse leaves nothing half-read in the result.
Decimal CsArchive::ParseDecimal(const CString& text, LCID locale, const Decimal& defaultValue)
{
    Decimal value;
    if (value.Parse(text, locale))
    {
        return value;
    }
    return defaultValue;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Shared fixtures of the reading tests: scratch folders, the real samples and published schemas kept beside
// the repository, and small invoices that the schema of every supported version accepts.
namespace IoTest
{
// The root comes from the VELMORA_SHARED_DIR macro, which must be defined when this header is
// compiled. The relative part is appended as text, so it needs no leading slash, and nothing
// checks that the result exists.
inline std::string SharedPath(const std::string& relative)
{
    return std::string(VELMORA_SHARED_DIR) + "/isdoc/" + relative;
}

inline std::string SamplePath(const std::string& file)
{
    return SharedPath("samples/" + file);
}

// Returns the content byte for byte. A file that cannot be opened gives an empty string, the same
// result as an empty file, so a wrong path shows up only in what the test does with the text.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators take the raw characters; formatted extraction would drop whitespace
    // and line breaks.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A folder from mkdtemp, removed with its content.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // On POSIX temp_directory_path follows TMPDIR, so a folder created while a ScopedTempDir
        // is alive lands inside the folder which that object set.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-io-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a
        // writable, null-terminated std::string buffer. The path is stored only on success;
        // otherwise m_path stays empty.
        if (mkdtemp(pattern.data()) != nullptr)
        {
            m_path = pattern;
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        // The error_code overload reports filesystem errors through its argument, so a folder that
        // cannot be removed does not throw out of the destructor. With an empty m_path there is
        // nothing to remove.
        std::filesystem::remove_all(m_path, ignored);
    }
    // The object owns the folder on disk: a copy would delete it while the other object still uses
    // it. Deleting the copy operations also leaves the class without moves.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Only builds the path and creates nothing. The name should be relative, because the path
    // operator / drops m_path when its right side is absolute.
    std::string PathOf(const std::string& name) const { return (m_path / name).string(); }
    CString TextOf(const std::string& name) const { return CString(PathOf(name)); }
    // The name may contain subfolders: "a/b.xml" first creates "a" and then the file. An existing
    // file of that name is replaced. Returns the full path, ready to hand to the code under test.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before the path is returned and can be read at once.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Number of files and folders below the folder, at every depth.
    std::size_t CountEntries() const { return CountIn(m_path); }
    // Static, so that tests can also count in folders that no ScratchFolder owns. A folder holding
    // only "a/b.xml" gives 2, one for "a" and one for the file. A missing folder gives 0, since
    // the iterator then starts at the end.
    static std::size_t CountIn(const std::filesystem::path& folder)
    {
        std::size_t count = 0;
        std::error_code error;
        // Both the constructor and increment take the error_code, so errors do not throw: the
        // iterator becomes the end iterator, and the count reached so far is returned.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        {
            ++count;
        }
        return count;
    }

private:
    std::filesystem::path m_path;
};

// Sets TMPDIR for the lifetime of the object, so that a test sees every temporary file the library makes.
class ScopedTempDir
{
public:
    // The environment belongs to the whole process, so the change is seen by all threads. Nested
    // objects must end in reverse order for the first value to come back. The folder is neither
    // created nor owned here, so it has to outlive this object.
    explicit ScopedTempDir(const std::string& folder)
    {
        const char* old = std::getenv("TMPDIR");
        // Kept apart from the text, because a variable set to an empty string and one that is not
        // set must be restored differently.
        m_bHadOld = old != nullptr;
        if (m_bHadOld)
        {
            // Copied before setenv runs, since the pointer from getenv may become invalid once the
            // variable changes.
            m_strOld = old;
        }
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTempDir()
    {
        if (m_bHadOld)
        {
            setenv("TMPDIR", m_strOld.c_str(), 1);
        }
        else
        {
            unsetenv("TMPDIR");
        }
    }
    // A copy would restore TMPDIR a second time, possibly in the middle of another object's
    // lifetime.
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

private:
    bool m_bHadOld = false;
    std::string m_strOld;
};

// Marks in the invoice texts below: the namespace, the version attribute and the document type.
inline constexpr char kNamespaceMark[] = "@NS@";
inline constexpr char kVersionMark[] = "@VERSION@";
inline constexpr char kTypeMark[] = "@TYPE@";

// The smallest invoice the ISDOC 5.x schemas (5.1 to 5.3.1) accept, one element per line.
inline constexpr char kInvoice5[] = R"x(<Invoice xmlns="@NS@" version="@VERSION@">
<DocumentType>@TYPE@</DocumentType>
<ID>2026-0001</ID>
<UUID>00000000-0000-4000-8000-000000000001</UUID>
<IssueDate>2026-01-31</IssueDate>
<LocalCurrencyCode>CZK</LocalCurrencyCode>
<CurrRate>1</CurrRate>
<RefCurrRate>1</RefCurrRate>
<AccountingSupplierParty>
<Party>
<PartyIdentification>
<UserID>S1</UserID>
<CatalogFirmIdentification>S1</CatalogFirmIdentification>
<ID>12345678</ID>
</PartyIdentification>
<PartyName>
<Name>Example Supplier s.r.o.</Name>
</PartyName>
<PostalAddress>
<StreetName>Ulice</StreetName>
<BuildingNumber>1</BuildingNumber>
<CityName>Praha</CityName>
<PostalZone>11000</PostalZone>
<Country>
<IdentificationCode>CZ</IdentificationCode>
<Name>Czechia</Name>
</Country>
</PostalAddress>
</Party>
</AccountingSupplierParty>
<AccountingCustomerParty>
<Party>
<PartyIdentification>
<UserID>C1</UserID>
<CatalogFirmIdentification>C1</CatalogFirmIdentification>
<ID>87654321</ID>
</PartyIdentification>
<PartyName>
<Name>Example Customer a.s.</Name>
</PartyName>
<PostalAddress>
<StreetName>Namesti</StreetName>
<BuildingNumber>2</BuildingNumber>
<CityName>Brno</CityName>
<PostalZone>60200</PostalZone>
<Country>
<IdentificationCode>CZ</IdentificationCode>
<Name>Czechia</Name>
</Country>
</PostalAddress>
</Party>
</AccountingCustomerParty>
<InvoiceLines>
<InvoiceLine>
<ID>1</ID>
<InvoicedQuantity unitCode="hrs">1.000000</InvoicedQuantity>
<LineExtensionAmount>100.00</LineExtensionAmount>
<LineExtensionAmountTaxInclusive>100.00</LineExtensionAmountTaxInclusive>
<LineExtensionTaxAmount>0.00</LineExtensionTaxAmount>
<UnitPrice>100.00</UnitPrice>
<UnitPriceTaxInclusive>100.00</UnitPriceTaxInclusive>
<ClassifiedTaxCategory>
<Percent>0</Percent>
<VATCalculationMethod>0</VATCalculationMethod>
</ClassifiedTaxCategory>
<Item>
<Description>Example line item</Description>
</Item>
</InvoiceLine>
</InvoiceLines>
<TaxTotal>
<TaxSubTotal>
<TaxableAmount>100.00</TaxableAmount>
<TaxInclusiveAmount>100.00</TaxInclusiveAmount>
<TaxAmount>0.00</TaxAmount>
<AlreadyClaimedTaxableAmount>0.00</AlreadyClaimedTaxableAmount>
<AlreadyClaimedTaxAmount>0.00</AlreadyClaimedTaxAmount>
<AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>
<DifferenceTaxableAmount>100.00</DifferenceTaxableAmount>
<DifferenceTaxAmount>0.00</DifferenceTaxAmount>
<DifferenceTaxInclusiveAmount>100.00</DifferenceTaxInclusiveAmount>
<TaxCategory>
<Percent>0</Percent>
<TaxScheme>VAT</TaxScheme>
</TaxCategory>
</TaxSubTotal>
<TaxAmount>0.00</TaxAmount>
</TaxTotal>
<LegalMonetaryTotal>
<TaxExclusiveAmount>100.00</TaxExclusiveAmount>
<TaxInclusiveAmount>100.00</TaxInclusiveAmount>
<AlreadyClaimedTaxExclusiveAmount>0.00</AlreadyClaimedTaxExclusiveAmount>
<AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>
<DifferenceTaxExclusiveAmount>100.00</DifferenceTaxExclusiveAmount>
<DifferenceTaxInclusiveAmount>100.00</DifferenceTaxInclusiveAmount>
<PaidDepositsAmount>0.00</PaidDepositsAmount>
<PayableAmount>100.00</PayableAmount>
</LegalMonetaryTotal>
</Invoice>)x";

// The same for the ISDOC 6 schemas (6.0.1, 6.0.2).
inline constexpr char kInvoice6[] = R"x(<Invoice xmlns="@NS@" version="@VERSION@">
<DocumentType>@TYPE@</DocumentType>
<ID>2026-0001</ID>
<UUID>00000000-0000-4000-8000-000000000001</UUID>
<IssueDate>2026-01-31</IssueDate>
<VATApplicable>false</VATApplicable>
<ElectronicPossibilityAgreementReference></ElectronicPossibilityAgreementReference>
<LocalCurrencyCode>CZK</LocalCurrencyCode>
<CurrRate>1</CurrRate>
<RefCurrRate>1</RefCurrRate>
<AccountingSupplierParty>
<Party>
<PartyIdentification>
<ID>12345678</ID>
</PartyIdentification>
<PartyName>
<Name>Example Supplier s.r.o.</Name>
</PartyName>
<PostalAddress>
<StreetName>Ulice</StreetName>
<BuildingNumber>1</BuildingNumber>
<CityName>Praha</CityName>
<PostalZone>110 00</PostalZone>
<Country>
<IdentificationCode>CZ</IdentificationCode>
<Name>Czechia</Name>
</Country>
</PostalAddress>
</Party>
</AccountingSupplierParty>
<AccountingCustomerParty>
<Party>
<PartyIdentification>
<ID>87654321</ID>
</PartyIdentification>
<PartyName>
<Name>Example Customer a.s.</Name>
</PartyName>
<PostalAddress>
<StreetName>Namesti</StreetName>
<BuildingNumber>2</BuildingNumber>
<CityName>Brno</CityName>
<PostalZone>602 00</PostalZone>
<Country>
<IdentificationCode>CZ</IdentificationCode>
<Name>Czechia</Name>
</Country>
</PostalAddress>
</Party>
</AccountingCustomerParty>
<InvoiceLines>
<InvoiceLine>
<ID>1</ID>
<InvoicedQuantity unitCode="hrs">1.000000</InvoicedQuantity>
<LineExtensionAmount>100.00</LineExtensionAmount>
<LineExtensionAmountTaxInclusive>100.00</LineExtensionAmountTaxInclusive>
<LineExtensionTaxAmount>0.00</LineExtensionTaxAmount>
<UnitPrice>100.00</UnitPrice>
<UnitPriceTaxInclusive>100.00</UnitPriceTaxInclusive>
<ClassifiedTaxCategory>
<Percent>0</Percent>
<VATCalculationMethod>0</VATCalculationMethod>
</ClassifiedTaxCategory>
<Item>
<Description>Example line item</Description>
</Item>
</InvoiceLine>
</InvoiceLines>
<TaxTotal>
<TaxSubTotal>
<TaxableAmount>100.00</TaxableAmount>
<TaxAmount>0.00</TaxAmount>
<TaxInclusiveAmount>100.00</TaxInclusiveAmount>
<AlreadyClaimedTaxableAmount>0.00</AlreadyClaimedTaxableAmount>
<AlreadyClaimedTaxAmount>0.00</AlreadyClaimedTaxAmount>
<AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>
<DifferenceTaxableAmount>100.00</DifferenceTaxableAmount>
<DifferenceTaxAmount>0.00</DifferenceTaxAmount>
<DifferenceTaxInclusiveAmount>100.00</DifferenceTaxInclusiveAmount>
<TaxCategory>
<Percent>0</Percent>
<TaxScheme>VAT</TaxScheme>
<VATApplicable>false</VATApplicable>
</TaxCategory>
</TaxSubTotal>
<TaxAmount>0.00</TaxAmount>
</TaxTotal>
<LegalMonetaryTotal>
<TaxExclusiveAmount>100.00</TaxExclusiveAmount>
<TaxInclusiveAmount>100.00</TaxInclusiveAmount>
<AlreadyClaimedTaxExclusiveAmount>0.00</AlreadyClaimedTaxExclusiveAmount>
<AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>
<DifferenceTaxExclusiveAmount>100.00</DifferenceTaxExclusiveAmount>
<DifferenceTaxInclusiveAmount>100.00</DifferenceTaxInclusiveAmount>
<PaidDepositsAmount>0.00</PaidDepositsAmount>
<PayableAmount>100.00</PayableAmount>
</LegalMonetaryTotal>
</Invoice>)x";

// Replaces in place, from left to right. The search goes on behind the inserted text, so a
// replacement that contains the mark is not expanded again: "aa" with "a" to "aa" becomes "aaaa"
// and stops. The mark must not be empty, as an empty one matches at every position and the loop
// would not end.
inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
}

inline constexpr char kNamespace5[] = "http://isdoc.cz/namespace/invoice";
inline constexpr char kNamespace6[] = "http://isdoc.cz/namespace/2013";

// A minimal invoice of the version ("5.1" ... "6.0.2"), with the layout of its major version, in the
// namespace of that version unless one is given, with the given document type. An empty version leaves the
// attribute out.
inline std::string MinimalInvoice(const std::string& version, const std::string& ns = "", int type = 1)
{
    // Only the first character decides the layout and the default namespace. An empty or unknown
    // version therefore gets the 5.x layout.
    const bool six = version.starts_with("6");
    std::string text = six ? kInvoice6 : kInvoice5;
    // A given namespace does not affect the layout, so a test can combine a version with a
    // namespace that does not belong to it.
    ReplaceAll(text, kNamespaceMark, ns.empty() ? (six ? kNamespace6 : kNamespace5) : ns);
    // The mark is replaced together with the attribute around it and the space before it. "5.1"
    // gives version="5.1", while an empty version leaves no trace of the attribute in the Invoice
    // tag.
    ReplaceAll(text, std::string(" version=\"") + kVersionMark + "\"",
               version.empty() ? std::string() : " version=\"" + version + "\"");
    ReplaceAll(text, kTypeMark, std::to_string(type));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text + "\n";
}

// The line of the "ID" element in MinimalInvoice (counted from 1): the place where tests put an element that
// the schema does not allow.
inline constexpr int kIdLine = 4;

// MinimalInvoice with an element the schema forbids inserted after the "ID" element, on line kIdLine + 1.
inline std::string InvoiceWithForbiddenElement(const std::string& version)
{
    std::string text = MinimalInvoice(version);
    // The first closing ID tag is the invoice's own, because those of the parties and the lines
    // come later and "</UUID>" does not match. The 5 is the length of "</ID>", so the position is
    // just behind the tag.
    const std::size_t id = text.find("</ID>") + 5;
    text.insert(id, "\n<Forbidden>x</Forbidden>");
    return text;
}
} // namespace IoTest

// SPDX-License-Identifier: MIT
#include "InvoiceGenerator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

namespace InvoiceGenerator
{
namespace
{
// One row of the goods table. Make602 copies the texts into the XML as they stand, so a new row
// must hold UTF-8 without & or <, or the invoice stops being well-formed.
struct Article
{
    const char* pszDescription;
    const char* pszUnit;
    // 18950 stands for 189.50. Whole hundredths keep sums exact, which floating point would not.
    int64_t nUnitPrice; // hundredths of CZK, without tax
    // Also the key under which Make602 gathers its totals, so a new rate here adds one more tax
    // subtotal to the invoice.
    int iVatRate;       // percent
};

// Fictional goods and services; the texts carry the full set of Czech diacritics on purpose.
constexpr std::array<Article, 12> kArticles{{
    {"Šroubovák křížový PH2 s magnetickým hrotem", "ks", 18950, 21},
    {"Kancelářský papír A4, 80 g/m², balení 500 listů", "bal", 12900, 21},
    {"Žárovka LED 9 W, teplá bílá, patice E27", "ks", 8990, 21},
    {"Přípravek na čištění oken s rozprašovačem", "ks", 6450, 21},
    {"Dřevěná paleta EUR, použitá, třída A", "ks", 21000, 21},
    {"Účetní služby za měsíc – zpracování dokladů", "hod", 65000, 21},
    {"Údržba zeleně, sečení trávníku a úklid listí", "hod", 42000, 21},
    {"Čtyřhranná ocelová trubka 40×40×2 mm, délka 6 m", "ks", 78500, 21},
    {"Chléb kváskový žitnopšeničný, 1 kg", "ks", 5490, 12},
    {"Učebnice českého jazyka pro 7. ročník", "ks", 28900, 12},
    {"Ovocný čaj šípkový s ibiškem, 20 sáčků", "bal", 4290, 12},
    {"Poštovné a balné – zásilka do zahraničí", "ks", 15000, 0},
}};

// Chosen by line index modulo 6. As 12 articles are a multiple of 6, an article comes with the
// same note each time; another table size would change the pairing. The texts go into the XML
// unescaped.
constexpr std::array<const char*, 6> kNotes{{
    "Dodáno dle objednávky, převzal pan Řehoř Šťastný.",
    "Záruka 24 měsíců ode dne převzetí zboží.",
    "Zboží bylo předáno v pořádku a bez výhrad.",
    "Služba provedena v sídle odběratele v Českých Budějovicích.",
    "Reklamace uplatněte do 14 dnů u dodavatele.",
    "Ústní dohoda ze dne 2. října – cena je konečná.",
}};

// Writes hundredths as a decimal with a point and two digits: 18950 gives "189.50", 5 gives
// "0.05".
std::string Amount(int64_t hundredths)
{
    char buffer[32];
    // The sign is set apart because integer division drops it for small values: -5 / 100 is 0, yet
    // the result has to read "-0.05".
    const char* sign = hundredths < 0 ? "-" : "";
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", sign, static_cast<long long>(magnitude / 100),
                  static_cast<long long>(magnitude % 100));
    return buffer;
}

// Unit price with tax: exact in ten-thousandths, so it needs no rounding.
std::string UnitPriceTaxInclusive(int64_t unitPrice, int rate)
{
    // Hundredths times a whole percentage gives ten-thousandths: 18950 * 121 = 2292950, written as
    // "229.2950". The price must not be negative, since the remainder would then carry a second
    // minus sign into the decimals.
    const int64_t tenThousandths = unitPrice * (100 + rate);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%04lld", static_cast<long long>(tenThousandths / 10000),
                  static_cast<long long>(tenThousandths % 10000));
    return buffer;
}

// Tax of one line, rounded half up to whole hundredths (amounts here are never negative).
int64_t LineTax(int64_t base, int rate)
{
    // Adding half the divisor before the integer division does the rounding: 60390 at 12 % is
    // 724680, plus 50 and divided by 100 gives 7247, where plain division would give 7246.
    return (base * rate + 50) / 100;
}

// Appends one party element. All the texts are plain pointers, so the compiler does not notice two
// swapped arguments; they must follow the order of the elements written below and need to be free
// of XML special characters.
void AppendParty(std::string& out, const char* role, const char* id, const char* name, const char* street,
                 const char* number, const char* city, const char* zone, const char* phone, const char* mail)
{
    out += "  <";
    // The role serves as the element name and is written again in the closing tag, so it must be a
    // valid XML name.
    out += role;
    out += ">\n    <Party>\n      <PartyIdentification>\n        <ID>";
    out += id;
    out += "</ID>\n      </PartyIdentification>\n      <PartyName>\n        <Name>";
    out += name;
    out += "</Name>\n      </PartyName>\n      <PostalAddress>\n        <StreetName>";
    out += street;
    out += "</StreetName>\n        <BuildingNumber>";
    out += number;
    out += "</BuildingNumber>\n        <CityName>";
    out += city;
    out += "</CityName>\n        <PostalZone>";
    out += zone;
    out += "</PostalZone>\n        <Country>\n          <IdentificationCode>CZ</IdentificationCode>\n"
           "          <Name>Česká republika</Name>\n        </Country>\n      </PostalAddress>\n"
           "      <PartyTaxScheme>\n        <CompanyID>CZ";
    // The same number as in PartyIdentification, here behind the country prefix: one argument
    // feeds both places and they cannot drift apart.
    out += id;
    out += "</CompanyID>\n        <TaxScheme>VAT</TaxScheme>\n      </PartyTaxScheme>\n"
           "      <Contact>\n        <Telephone>";
    out += phone;
    out += "</Telephone>\n        <ElectronicMail>";
    out += mail;
    out += "</ElectronicMail>\n      </Contact>\n    </Party>\n  </";
    out += role;
    out += ">\n";
}

// Sums for one tax rate in hundredths. The zero initialisers matter: Make602 adds to an entry the
// moment the map creates it.
struct RateTotal
{
    int64_t nBase = 0;
    int64_t nTax = 0;
};
}

// Builds the invoice in one pass from top to bottom: header, parties, lines, then the totals
// gathered while the lines were written. No clock or random source is read, so equal counts give
// equal bytes.
std::string Make602(int lineCount)
{
    // The schema wants at least one line.
    if (lineCount < 1)
        lineCount = 1;
    std::string out;
    // Room for 720 bytes a line plus the fixed parts, 7,208,192 bytes for 10,000 lines, which
    // spares repeated copying as the text grows. It is an estimate, not a bound. The cast comes
    // first so that the product is formed in size_t, not int.
    out.reserve(static_cast<size_t>(lineCount) * 720 + 8192);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\">\n"
           "  <DocumentType>1</DocumentType>\n"
           "  <ID>FV-2026/000417</ID>\n"
           "  <UUID>3F2A9C1E-7B4D-4E21-9A0C-5D8E6F1B2C3A</UUID>\n"
           "  <IssuingSystem>Velmora benchmark</IssuingSystem>\n"
           "  <IssueDate>2026-03-31</IssueDate>\n"
           "  <TaxPointDate>2026-03-31</TaxPointDate>\n"
           "  <VATApplicable>true</VATApplicable>\n"
           "  <ElectronicPossibilityAgreementReference>Smlouva o elektronické fakturaci č. 12/2025"
           "</ElectronicPossibilityAgreementReference>\n"
           "  <Note>Faktura za dodávky zboží a služeb v březnu 2026. Děkujeme za spolupráci.</Note>\n"
           "  <LocalCurrencyCode>CZK</LocalCurrencyCode>\n"
           "  <CurrRate>1</CurrRate>\n"
           "  <RefCurrRate>1</RefCurrRate>\n";
    AppendParty(out, "AccountingSupplierParty", "27182818", "Řemeslné potřeby Šťastný s.r.o.",
                "Žižkovo náměstí", "1234/5", "Tábor", "390 01", "+420 381 234 567", "fakturace@stastny.example");
    AppendParty(out, "AccountingCustomerParty", "31415926", "Účetní kancelář Dvořáková a spol., v.o.s.",
                "Třída Čeňka Růžičky", "77", "České Budějovice", "370 01", "+420 387 654 321",
                "podatelna@dvorakova.example");

    // Ordered by rate, so the subtotals come out ascending, and it holds just the rates that
    // occurred: up to 8 lines give 21 alone, 12 lines give 0, 12 and 21.
    std::map<int, RateTotal> byRate;
    out += "  <InvoiceLines>\n";
    for (int i = 0; i < lineCount; ++i)
    {
        const Article& article = kArticles[static_cast<size_t>(i) % kArticles.size()];
        // Runs through 1 to 23 in scattered order: 1, 8, 15, 22, 6 and so on. As 7 and 23 share no
        // factor, all 23 quantities occur before the first returns, and an article meets the same
        // quantity again after 12 * 23 = 276 lines.
        const int64_t quantity = 1 + (i * 7) % 23;
        const int64_t base = quantity * article.nUnitPrice;
        const int64_t tax = LineTax(base, article.iVatRate);
        RateTotal& total = byRate[article.iVatRate];
        total.nBase += base;
        // Adds the tax already rounded for the line. Working it out anew from the summed base
        // could differ by some hundredths from the amounts printed in the lines.
        total.nTax += tax;

        char id[16];
        std::snprintf(id, sizeof id, "%d", i + 1);
        out += "<InvoiceLine>\n<ID>";
        out += id;
        out += "</ID>\n<InvoicedQuantity unitCode=\"";
        out += article.pszUnit;
        out += "\">";
        out += std::to_string(quantity);
        out += "</InvoicedQuantity>\n<LineExtensionAmount>";
        out += Amount(base);
        out += "</LineExtensionAmount>\n<LineExtensionAmountTaxInclusive>";
        out += Amount(base + tax);
        out += "</LineExtensionAmountTaxInclusive>\n<LineExtensionTaxAmount>";
        out += Amount(tax);
        out += "</LineExtensionTaxAmount>\n<UnitPrice>";
        out += Amount(article.nUnitPrice);
        out += "</UnitPrice>\n<UnitPriceTaxInclusive>";
        out += UnitPriceTaxInclusive(article.nUnitPrice, article.iVatRate);
        out += "</UnitPriceTaxInclusive>\n<ClassifiedTaxCategory>\n<Percent>";
        out += std::to_string(article.iVatRate);
        out += "</Percent>\n<VATCalculationMethod>0</VATCalculationMethod>\n"
               "<VATApplicable>true</VATApplicable>\n</ClassifiedTaxCategory>\n<Note>";
        out += kNotes[static_cast<size_t>(i) % kNotes.size()];
        out += "</Note>\n<Item>\n<Description>";
        out += article.pszDescription;
        out += "</Description>\n<SellersItemIdentification>\n<ID>ZB-";
        // Depends on the article alone, so repeated articles keep their number: ZB-100000,
        // ZB-100037, up to ZB-100407 for the twelfth.
        out += std::to_string(100000 + (i % kArticles.size()) * 37);
        out += "</ID>\n</SellersItemIdentification>\n</Item>\n</InvoiceLine>\n";
    }
    // LoadBench.cpp looks for this closing tag and inserts its empty lines before it, so the
    // spelling has to stay.
    out += "  </InvoiceLines>\n";

    int64_t allBase = 0;
    int64_t allTax = 0;
    out += "  <TaxTotal>\n";
    for (const auto& [rate, total] : byRate)
    {
        // The invoice totals are summed from the subtotals, so lines, rates and grand total agree
        // to the hundredth.
        allBase += total.nBase;
        allTax += total.nTax;
        const std::string base = Amount(total.nBase);
        const std::string tax = Amount(total.nTax);
        const std::string inclusive = Amount(total.nBase + total.nTax);
        // Nothing was claimed before, so the difference amounts repeat the full ones. Should the
        // claimed zeros change, the differences have to be computed.
        out += "    <TaxSubTotal>\n      <TaxableAmount>" + base + "</TaxableAmount>\n      <TaxAmount>" + tax +
               "</TaxAmount>\n      <TaxInclusiveAmount>" + inclusive +
               "</TaxInclusiveAmount>\n      <AlreadyClaimedTaxableAmount>0.00</AlreadyClaimedTaxableAmount>\n"
               "      <AlreadyClaimedTaxAmount>0.00</AlreadyClaimedTaxAmount>\n"
               "      <AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>\n"
               "      <DifferenceTaxableAmount>" + base + "</DifferenceTaxableAmount>\n      <DifferenceTaxAmount>" +
               tax + "</DifferenceTaxAmount>\n      <DifferenceTaxInclusiveAmount>" + inclusive +
               "</DifferenceTaxInclusiveAmount>\n      <TaxCategory>\n        <Percent>" + std::to_string(rate) +
               "</Percent>\n        <VATApplicable>true</VATApplicable>\n"
               "        <LocalReverseChargeFlag>false</LocalReverseChargeFlag>\n      </TaxCategory>\n"
               "    </TaxSubTotal>\n";
    }
    const std::string exclusive = Amount(allBase);
    const std::string inclusive = Amount(allBase + allTax);
    out += "    <TaxAmount>" + Amount(allTax) + "</TaxAmount>\n  </TaxTotal>\n";
    // With no rounding, deposits or earlier claims, the payable amount equals the total with tax.
    // A one-line invoice shows 189.50 without tax and 229.30 as payable.
    out += "  <LegalMonetaryTotal>\n    <TaxExclusiveAmount>" + exclusive +
           "</TaxExclusiveAmount>\n    <TaxInclusiveAmount>" + inclusive +
           "</TaxInclusiveAmount>\n    <AlreadyClaimedTaxExclusiveAmount>0.00</AlreadyClaimedTaxExclusiveAmount>\n"
           "    <AlreadyClaimedTaxInclusiveAmount>0.00</AlreadyClaimedTaxInclusiveAmount>\n"
           "    <DifferenceTaxExclusiveAmount>" + exclusive + "</DifferenceTaxExclusiveAmount>\n"
           "    <DifferenceTaxInclusiveAmount>" + inclusive + "</DifferenceTaxInclusiveAmount>\n"
           "    <PayableRoundingAmount>0.00</PayableRoundingAmount>\n"
           "    <PaidDepositsAmount>0.00</PaidDepositsAmount>\n"
           "    <PayableAmount>" + inclusive + "</PayableAmount>\n  </LegalMonetaryTotal>\n";
    // Pays the whole total. The account and bank code recur inside the IBAN and the variable
    // symbol repeats the digits of the invoice ID in the header, so these constants change
    // together.
    out += "  <PaymentMeans>\n    <Payment>\n      <PaidAmount>" + inclusive +
           "</PaidAmount>\n      <PaymentMeansCode>42</PaymentMeansCode>\n      <Details>\n"
           "        <PaymentDueDate>2026-04-14</PaymentDueDate>\n        <ID>2001234567</ID>\n"
           "        <BankCode>2010</BankCode>\n        <Name>Fio banka, a.s.</Name>\n"
           "        <IBAN>CZ6520100000002001234567</IBAN>\n        <BIC>FIOBCZPPXXX</BIC>\n"
           "        <VariableSymbol>2026000417</VariableSymbol>\n        <ConstantSymbol>0308</ConstantSymbol>\n"
           "        <SpecificSymbol></SpecificSymbol>\n      </Details>\n    </Payment>\n  </PaymentMeans>\n";
    // PackageCheckBench.cpp cuts the text at this tag and puts its supplements list there, so it
    // has to remain the last element closed.
    out += "</Invoice>\n";
    return out;
}
}

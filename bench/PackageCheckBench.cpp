// SPDX-License-Identifier: MIT
// The costliest package the attachment checks allow: entries at the attachment size limit and thousands of small
// entries, filling the package's limit exactly, then the big entries listed again, under their own digest method and
// under a second one, past the limit (every listing counts against it). It is loaded and checked by
// velmora_bench_load in a fresh process, beside `unzip -p | sha512sum` (and sha256sum) of the same entries, run in
// turn (VELMORA_BENCH_PAIRS pairs).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"
#include "xml/CsLibXml2Layer.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Also the divisor that picks names for the repeated listings, so it must stay above zero.
constexpr int BigEntries = 3;
// The charged_MiB counter reckons a sixteenth of a MiB for each of these, 256 MiB together, though
// the contents are at most 526 bytes long.
constexpr int SmallEntries = 4096;
// Past the limit: never inflated, but still found and reported.
constexpr int ExtraListings = 200;

// The archive's path with the verdicts a load has to reach: 4099 valid and 200 over the limit. An
// empty path means that the archive could not be written.
struct CostlyPackage
{
    std::string strPath;
    int iValid = 0;
    int iOverLimit = 0;
};

// Adds one deflated entry. Empty content asks for size zero bytes; otherwise the content is
// written and size merely decides on the zip64 format. True means that opening, writing and
// closing all succeeded.
bool AddEntry(zipFile zip, const std::string& name, std::uint64_t size, const std::string& content)
{
    zip_fileinfo info{};
    // The classic header has 32-bit size fields, so an entry of 0xFFFFFFFF bytes or more has to be
    // announced as zip64 before its data is written.
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                              size >= 0xFFFFFFFFull ? 1 : 0) != ZIP_OK)
    {
        return false;
    }
    bool ok = true;
    if (content.empty())
    {
        // One block of 1 MiB is written again and again, so a big entry never lies in memory
        // whole. Zeros deflate to a tiny fraction, which keeps the archive small against what a
        // reader must inflate.
        const std::vector<char> zeros(1 << 20, '\0');
        for (std::uint64_t left = size; ok && left > 0;)
        {
            // The last block may be shorter: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
            ok = zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(count)) == ZIP_OK;
            left -= count;
        }
    }
    else
    {
        ok = zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
    }
    // The close stands before ok so that the entry is closed even after a failed write.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// One supplement element for the invoice. The name must be that of an archive entry, and the
// digest is base64 text of its uncompressed content under the given method.
std::string Listing(const std::string& name, const char* method, const CString& digest)
{
    return "    <Supplement>\n      <Filename>" + name + "</Filename>\n      <DigestMethod Algorithm=\"" + method +
           "\"/>\n      <DigestValue>" + digest.Str() + "</DigestValue>\n    </Supplement>\n";
}

// Made at the first call and kept for the process. Digests come first, then the list that quotes
// them, then the invoice that carries the list, and last the archive.
const CostlyPackage& Package()
{
    static const CostlyPackage package = []
    {
        CostlyPackage made;
        made.strPath = BenchTools::ScratchFolder() + "/costly.isdocx";
        const std::uint64_t bigSize = CsPackageLimits::GetMaxEntrySize();
        // The big entries hold the same zeros, so one buffer and one digest per method serve them
        // all.
        std::string zeros(static_cast<std::size_t>(bigSize), '\0');
        const CString bigDigest512 =
            CsCrypto::HashData(HashAlgorithm::haSHA512, zeros.data(), zeros.size(), CsHashData::tfBase64);
        const CString bigDigest256 =
            CsCrypto::HashData(HashAlgorithm::haSHA256, zeros.data(), zeros.size(), CsHashData::tfBase64);
        zeros.clear();
        // clear alone would keep the capacity, leaving the big buffer allocated while the archive
        // is made.
        zeros.shrink_to_fit();
        std::string list = "  <SupplementsList>\n";
        // The big and small listings precede the repeated ones, so that the limit is used up by
        // the entries expected to be valid.
        for (int i = 0; i < BigEntries; ++i)
        {
            list += Listing("big" + std::to_string(i) + ".bin", HashAlgorithm::UriSHA512, bigDigest512);
            ++made.iValid;
        }
        // Kept until the archive is written, because the digests in the list must match these very
        // bytes.
        std::vector<std::string> smallContents;
        for (int i = 0; i < SmallEntries; ++i)
        {
            // The number makes each content distinct, and 0 to 511 letters vary the length, from
            // 12 bytes for the first. None is empty, which AddEntry would take as a request for
            // zeros.
            smallContents.push_back("Příloha " + std::to_string(i) + " " +
                                    std::string(static_cast<std::size_t>(i % 512), 'x'));
            const std::string& content = smallContents.back();
            list += Listing(
                "s" + std::to_string(i) + ".txt", HashAlgorithm::UriSHA256,
                CsCrypto::HashData(HashAlgorithm::haSHA256, content.data(), content.size(), CsHashData::tfBase64));
            ++made.iValid;
        }
        for (int n = 0; n < ExtraListings; ++n)
        {
            // Name and method change at different paces, 3 and 2, so six listings in a row cover
            // all pairs: big0 with SHA-512, big1 with SHA-256, big2 with SHA-512, big0 with
            // SHA-256 and so on. The digests are right, so a mismatch cannot be the reason for
            // refusal.
            const std::string name = "big" + std::to_string(n % BigEntries) + ".bin";
            list += n % 2 == 0 ? Listing(name, HashAlgorithm::UriSHA512, bigDigest512)
                               : Listing(name, HashAlgorithm::UriSHA256, bigDigest256);
            ++made.iOverLimit;
        }
        list += "  </SupplementsList>\n</Invoice>\n";
        std::string invoice = InvoiceGenerator::Make602(10);
        // Replaces the closing root tag and what follows; the list brings its own closing tag,
        // making it the root's last child.
        invoice.replace(invoice.rfind("</Invoice>"), std::string::npos, list);

        zipFile zip = zipOpen64(made.strPath.c_str(), APPEND_STATUS_CREATE);
        bool ok = zip != nullptr && AddEntry(zip, "invoice.isdoc", invoice.size(), invoice);
        for (int i = 0; ok && i < BigEntries; ++i)
        {
            ok = AddEntry(zip, "big" + std::to_string(i) + ".bin", bigSize, std::string());
        }
        for (int i = 0; ok && i < SmallEntries; ++i)
        {
            ok = AddEntry(zip, "s" + std::to_string(i) + ".txt", smallContents[static_cast<std::size_t>(i)].size(),
                          smallContents[static_cast<std::size_t>(i)]);
        }
        // The order counts: a null handle never reaches zipClose, while an archive with a failed
        // entry is still closed before it is rejected. zipClose writes the central directory, so
        // its result matters as well.
        if (zip == nullptr || zipClose(zip, nullptr) != ZIP_OK || !ok)
        {
            made.strPath.clear();
        }
        return made;
    }();
    return package;
}

// The same entries inflated and digested by the standard tools, one after the other.
std::vector<std::string> ToolCommand(const std::string& path)
{
    std::string script;
    for (int i = 0; i < BigEntries; ++i)
    {
        // A pipeline's status is that of its last command, and && ends the script at the first
        // digest command that fails. The path stands in single quotes and must not contain one.
        script += "unzip -p '" + path + "' big" + std::to_string(i) + ".bin | sha512sum >/dev/null && ";
    }
    // The quotes leave the pattern to unzip, which matches it against the archive's names. The
    // small entries arrive as one stream and get a single digest.
    script += "unzip -p '" + path + "' 's*.txt' | sha256sum >/dev/null";
    return {"sh", "-c", script};
}

// In this process: one complete load, its verdicts counted, so that the figures are known to be of a package
// whose every attachment within the limit was inflated and confirmed.
bool LoadsAsExpected(const CostlyPackage& package)
{
    const ISDOCRecognizedPackage loaded =
        CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package.strPath));
    CsIsDocInvoicePtr invoice(loaded.m_pDocument);
    if (!loaded.m_bComplete || !invoice.Ptr())
    {
        return false;
    }
    int valid = 0;
    int over = 0;
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        // Any other state counts for neither sum, so a single unexpected verdict makes the
        // comparison below fail.
        const CsIDSupplement::CheckState state = supplements->GetAt(i)->GetCheckState();
        valid += state == CsIDSupplement::csDigestValid ? 1 : 0;
        over += state == CsIDSupplement::csTooLarge ? 1 : 0;
    }
    return valid == package.iValid && over == package.iOverLimit;
}

void BM_LoadCostliestPackage(benchmark::State& state)
{
    const CostlyPackage& package = Package();
    if (package.strPath.empty())
    {
        state.SkipWithError("the package could not be made");
        return;
    }
    CsLibXml2Layer::InitializeLibrary();
    // Checked before the timed loop, so neither building the package nor this load enters the
    // figures.
    const bool expected = LoadsAsExpected(package);
    CsLibXml2Layer::UninitializeLibrary();
    if (!expected)
    {
        state.SkipWithError("the package did not load with the expected verdicts");
        return;
    }
    std::vector<double> ours, tool, ratios;
    for (auto _ : state)
    {
        // Both commands run back to back within one iteration, and their ratio is taken per pair,
        // so a slow moment of the machine tends to touch both sides.
        const BenchTools::ToolRun ourRun = BenchTools::RunTool({VELMORA_BENCH_LOAD, package.strPath});
        const BenchTools::ToolRun toolRun = BenchTools::RunTool(ToolCommand(package.strPath));
        if (ourRun.iExitCode != 0 || toolRun.iExitCode != 0)
        {
            state.SkipWithError(ourRun.iExitCode != 0 ? "velmora_bench_load failed" : "unzip | sha512sum failed");
            return;
        }
        ours.push_back(ourRun.dSeconds);
        tool.push_back(toolRun.dSeconds);
        ratios.push_back(ourRun.dSeconds / toolRun.dSeconds);
    }
    state.counters["package_bytes"] = static_cast<double>(std::filesystem::file_size(package.strPath));
    state.counters["listings"] = package.iValid + package.iOverLimit;
    // The big entries at full size plus 4096 / 16 = 256 MiB for the small ones; the repeated
    // listings are left out.
    state.counters["charged_MiB"] =
        static_cast<double>(BigEntries * CsPackageLimits::GetMaxEntrySize()) / (1024.0 * 1024.0) + SmallEntries / 16.0;
    state.counters["ours_process_s"] = BenchTools::Median(ours);
    state.counters["unzip_sha_s"] = BenchTools::Median(tool);
    state.counters["time_ratio"] = BenchTools::Median(ratios);
}
} // namespace

// Five iterations give five pairs for the medians. The row's own time spans both commands, so the
// comparison is read from the counters.
BENCHMARK(BM_LoadCostliestPackage)->Unit(benchmark::kMillisecond)->Iterations(5);

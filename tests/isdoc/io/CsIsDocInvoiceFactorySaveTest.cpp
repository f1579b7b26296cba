// SPDX-License-Identifier: MIT
// Saving, signing and packing through the version factories, read back through the loading road.
#include "../../common/TestCertificates.h"
#include "IoTestSupport.h"
#include "IsDocGeneratedInvoice.h"
#include "common/CsCertStore.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsSupplements.h"
#include "xml/CsXmlDSignature.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
namespace TC = TestCertificates;
using VR = CsSignatureValidationResult;

// Each string is parsed into a version and later compared with what ToString gives for the loaded
// file, so an entry must be in the form ToString prints: "5.3", not "5.3.0".
const char* const kVersions[] = {"5.1", "5.2", "5.2.1", "5.2.2", "5.2.3", "5.3", "5.3.1", "6.0.1", "6.0.2"};

// The returned plain pointer is only a view of the factory that holder refers to. The caller
// therefore keeps holder in scope for as long as it uses the pointer, and passes the same holder
// to NewInvoice so that document and factory match.
CsIsDocInvoiceFactory* FactoryOf(const char* version, CsIsDocFillFactoryPtr& holder)
{
    IsDocDocumentDetail detail;
    detail.m_iDocumentKind = IsDocDocumentTypes::Invoice;
    // The lookup is done under type 1 even where the caller then saves an invoice of type 2 or 4,
    // as the round trip test does; the type written to the file comes from the invoice.
    detail.m_iDocumentType = 1;
    detail.m_Version = CsISDOCVersion(CString(version));
    holder = CsIsDocDocumentRecognitier::GetDocumentFactory(detail);
    return CsIsDocInvoiceFactory::FromFactory(holder);
}

// A generated invoice of the document type, bound to the factory.
CsIsDocInvoicePtr NewInvoice(const CsIsDocFillFactoryPtr& factory, int documentType = 1)
{
    CsIsDocInvoicePtr invoice = generated_invoice::NewDocument(documentType);
    invoice->SetFillerFactory(factory);
    generated_invoice::Fill(invoice.Ptr(), 2);
    return invoice;
}

// Adds a supplement that refers to a file on disk by its path. The file has to be there when
// SaveDocument runs, not just at this call: the attachment test deletes one in between and gets it
// recorded as missing.
void Attach(const CsIsDocInvoicePtr& invoice, const std::string& diskPath, const char* fileName)
{
    // Default construction already gives a live supplement, which is why it can be filled at once
    // without a separate new.
    CsSupplementPtr supplement;
    supplement->SetFileName(fileName);
    supplement->SetFullDiskPath(CString(diskPath));
    supplement->SetFilled();
    invoice->GetSupplementList()->Add(supplement);
}

// Joins the recorded error codes in the order they were recorded, with commas only between them:
// three records give "210,210,209", one gives "213" and none gives "". Comparing the whole string
// therefore checks the number and order of the records as well as their codes.
std::string CodesOf(CsDocSaveCtx& ctx)
{
    std::string codes;
    for (int i = 0; i < ctx.GetExceptions().GetCount(); ++i)
    {
        codes += (i ? "," : "") + std::to_string(ctx.GetExceptions()[i].m_iErrorCode);
    }
    return codes;
}

// Returns the raw status from system(), which is 0 only when the shell ran and the command ended
// with 0. A tool that is not installed makes the shell end with 127, so it counts as a failure and
// not as a pass. The text goes to the shell unquoted, so paths in it must hold no spaces or shell
// characters.
int RunCommand(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Writes past the given size fail with EFBIG (a full disk as the writer sees it) while the object lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        // The default action of SIGXFSZ ends the process. Ignoring it first turns an oversized
        // write into an ordinary error return, which is what the writer under test has to handle.
        m_OldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        // Only the soft limit goes down. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit is lifted before the old signal handler
    // returns, so there is no moment when a write could hit the limit with the default action in
    // place. Both settings belong to the whole process, so the object should live only around the
    // call being tested.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        signal(SIGXFSZ, m_OldHandler);
    }

private:
    rlimit m_Old{};
    sighandler_t m_OldHandler;
};
} // namespace

// Signers are made once: a CA in the user's "Root" folder and a signer it issued, with its key, in "MY".
class CsIsDocInvoiceFactorySaveTest : public ::testing::Test
{
protected:
    // Order matters here. The data folder variable is set before any certificate store folder is
    // asked for, so the store works under the scratch folder and not in the user's own data. The
    // CA is made before the signer because the signer is issued from it.
    static void SetUpTestSuite()
    {
        s_pKeys = new IoTest::ScratchFolder();
        setenv("XDG_DATA_HOME", s_pKeys->PathOf("data").c_str(), 1);
        s_Ca = TC::MakeCert("Velmora Save CA", nullptr, -3600, 3650L * 86400, true);
        s_Signer = TC::MakeCert("Velmora Save Signer", &s_Ca, -3600, 365L * 86400, false, "Velmora s.r.o.");
        // The signer goes in as PKCS#12, which carries the private key along with the certificate;
        // the CA below is stored as a certificate only.
        TC::WriteP12(std::string(CsCertStore::GetFolder(CsCertStore::storeMy).GetString()) + "/signer.p12", s_Signer);
        TC::WriteText(std::string(CsCertStore::GetFolder(CsCertStore::storeRoot).GetString()) + "/ca.pem",
                      TC::Pem(s_Ca.Cert()));
        // A second copy of the CA for the xmlsec1 command line, which is given its trusted
        // certificate as a file and does not look into the store folders.
        TC::WriteText(s_pKeys->PathOf("ca.pem"), TC::Pem(s_Ca.Cert()));
    }
    static void TearDownTestSuite()
    {
        delete s_pKeys;
        s_pKeys = nullptr;
    }

    // Looks the signer up in the "MY" store on each call, as an application choosing a certificate
    // would, instead of handing over the generated pair. It needs the files that SetUpTestSuite
    // wrote.
    static CsCertInfo Signer()
    {
        CsCertInfo info = CsCertInfo::FindBySubject("Velmora Save Signer", CsCertStore::storeMy);
        // The flag is only a claim that a key exists. Signing still has to find the key in the
        // store: the stranger certificate in the failure test sets the same flag and is refused
        // with 212.
        info.bHasPrivateKey = 1;
        return info;
    }

    // A second opinion from an independent tool, so that a mistake shared by our signing and our
    // verifying code cannot hide. Only the CA is given on the command line, so the signer's
    // certificate has to come from the signature in the file.
    static bool Xmlsec1Verifies(const std::string& path)
    {
        return RunCommand("xmlsec1 --verify --trusted-pem " + s_pKeys->PathOf("ca.pem") + " " + path) == 0;
    }

    // The files in the scratch folder other than those named; a failed save must leave no temporary file.
    std::string Leftovers(std::initializer_list<std::string> expected)
    {
        // Each name is followed by a space, so a single file reads "att.bin ". Directory order is
        // unspecified, which makes comparing the whole string dependable only when at most one
        // name is expected.
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(m_Scratch.PathOf("")))
        {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
            {
                found += name + " ";
            }
        }
        return found;
    }

    // Held by pointer so that the folder is made in SetUpTestSuite and released in
    // TearDownTestSuite. The keys are shared by all tests of the suite, while m_Scratch is new for
    // each test because gtest builds a fresh fixture object every time.
    static IoTest::ScratchFolder* s_pKeys;
    static TC::Pair s_Ca, s_Signer;
    IoTest::ScratchFolder m_Scratch;
};

IoTest::ScratchFolder* CsIsDocInvoiceFactorySaveTest::s_pKeys = nullptr;
TC::Pair CsIsDocInvoiceFactorySaveTest::s_Ca, CsIsDocInvoiceFactorySaveTest::s_Signer;

// Saves a generated invoice, loads it, saves the loaded document through the factory the loader
// chose, and loads that again. The two loaded documents must match for each version; the generated
// one is compared with the first loaded one only where the version can hold all of it.
TEST_F(CsIsDocInvoiceFactorySaveTest, EveryVersionRoundTripsThroughItsFile)
{
    // From 5.3 a version holds every value of the generated invoice; the earlier ones lack a few (the VAT
    // flags, the issuing system in 5.1), so there the second round trip must change nothing further.
    for (const char* version : kVersions)
    {
        // The bound is inclusive: "5.3" counts as 5.3.0 and gives true, as do 5.3.1 and 6.0.1,
        // while 5.2.3 gives false.
        const bool holdsEverything = CsISDOCVersion(CString(version)) >= CsISDOCVersion(5, 3, 0);
        // Nine versions with three types make 27 passes over the same two file names, so from the
        // second pass on each save also replaces a file that is already there.
        for (int documentType : {1, 2, 4})
        {
            SCOPED_TRACE(std::string(version) + " type " + std::to_string(documentType));
            CsIsDocFillFactoryPtr holder;
            CsIsDocInvoiceFactory* factory = FactoryOf(version, holder);
            ASSERT_NE(nullptr, factory);
            CsIsDocInvoicePtr invoice = NewInvoice(holder, documentType);
            // A path ending .xml gets the extension added after it.
            CsDocSaveCtx ctx = factory->SaveDocument(m_Scratch.TextOf("invoice.xml"), CsIsDocDocumentPtr(invoice),
                                                     CsCertInfo(), HashAlgorithm::haSHA256);
            ASSERT_EQ(1, ctx.IsSuccessfullySaved()) << CodesOf(ctx);
            EXPECT_EQ(m_Scratch.TextOf("invoice.xml.isdoc"), ctx.GetDocumentPath());

            ISDOCRecognizedPackage loaded =
                CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(ctx.GetDocumentPath());
            ASSERT_EQ(1, loaded.m_bComplete);
            EXPECT_EQ(CString(version), loaded.m_Detail.m_Version.ToString());
            EXPECT_EQ(documentType, loaded.m_Detail.m_iDocumentType);
            CsIsDocInvoicePtr reread(loaded.m_pDocument);
            // For the earlier versions a difference here is expected, and the comparison after the
            // second save takes over: whatever the first save dropped, the second must drop
            // nothing more.
            if (holdsEverything)
            {
                EXPECT_EQ("", model_compare::Differences(invoice.Ptr(), reread.Ptr()));
            }
            // The factory comes from the loaded package and not from holder, so this also shows
            // that recognition picked one able to write the document back.
            CsIsDocInvoiceFactory* again = CsIsDocInvoiceFactory::FromFactory(loaded.m_pFactory);
            CsDocSaveCtx second = again->SaveDocument(m_Scratch.TextOf("again.isdoc"), loaded.m_pDocument, CsCertInfo(),
                                                      HashAlgorithm::haSHA256);
            ASSERT_EQ(1, second.IsSuccessfullySaved()) << CodesOf(second);
            ISDOCRecognizedPackage reloaded =
                CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(second.GetDocumentPath());
            ASSERT_EQ(1, reloaded.m_bComplete);
            EXPECT_EQ("", model_compare::Differences(reread.Ptr(), CsIsDocInvoicePtr(reloaded.m_pDocument).Ptr()));
        }
    }
}

// Each algorithm is tried on a plain file and on a package. Both requested names carry the wrong
// extension on purpose: whether the invoice has attachments decides between .isdoc and .isdocx,
// not the name asked for.
TEST_F(CsIsDocInvoiceFactorySaveTest, SignedFileAndPackageVerifyHereAndWithXmlsec1)
{
    const std::string attachment = m_Scratch.Write("scan.pdf", "%PDF-1.4 a small attachment\n");
    // The one algorithm argument serves both the signature and the attachment digests. The second
    // column is the identifier expected on the attachment; SHA-384 has its own in the xmldsig-more
    // namespace, while the other two are in xmlenc.
    const struct
    {
        HashAlgorithm::HashAlgorithmEnum algorithm;
        const char* digestMethod;
    } cases[] = {
        {HashAlgorithm::haSHA256, "http://www.w3.org/2001/04/xmlenc#sha256"},
        {HashAlgorithm::haSHA384, "http://www.w3.org/2001/04/xmldsig-more#sha384"},
        {HashAlgorithm::haSHA512, "http://www.w3.org/2001/04/xmlenc#sha512"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.digestMethod);
        CsIsDocFillFactoryPtr holder;
        CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);

        // Without attachments: a signed .isdoc, even when asked for a package name.
        CsDocSaveCtx plain = factory->SaveDocument(m_Scratch.TextOf("signed.isdocx"),
                                                   CsIsDocDocumentPtr(NewInvoice(holder)), Signer(), c.algorithm);
        ASSERT_EQ(1, plain.IsSuccessfullySaved()) << CodesOf(plain);
        ASSERT_EQ(m_Scratch.TextOf("signed.isdoc"), plain.GetDocumentPath());
        EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(plain.GetDocumentPath()));
        EXPECT_TRUE(Xmlsec1Verifies(m_Scratch.PathOf("signed.isdoc")));

        // With an attachment: a package whose main document is signed and whose digest verifies on reading.
        CsIsDocInvoicePtr invoice = NewInvoice(holder);
        Attach(invoice, attachment, "scan.pdf");
        CsDocSaveCtx packed =
            factory->SaveDocument(m_Scratch.TextOf("signed.isdoc"), CsIsDocDocumentPtr(invoice), Signer(), c.algorithm);
        ASSERT_EQ(1, packed.IsSuccessfullySaved()) << CodesOf(packed);
        ASSERT_EQ(m_Scratch.TextOf("signed.isdocx"), packed.GetDocumentPath());
        // Both values were set by the save itself, as Attach gives only a name and a path: the
        // digest method follows the algorithm argument, and the archive mark says that the
        // attachment went into the package.
        EXPECT_EQ(CString(c.digestMethod), invoice->GetSupplementList()->GetAt(0)->GetDigestMethod());
        EXPECT_EQ(1, invoice->GetSupplementList()->GetAt(0)->ExistsInArchive());

        const std::string main = m_Scratch.PathOf("main.isdoc");
        // The main document is named after the package with the extension .isdoc, so signed.isdocx
        // holds signed.isdoc. It is unpacked to disk because both verifiers take a file path.
        ASSERT_TRUE(CsZipHelper::UnzipEntryByNameToFile(packed.GetDocumentPath(), "signed.isdoc", CString(main), TRUE));
        EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(CString(main)));
        EXPECT_TRUE(Xmlsec1Verifies(main));

        ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(packed.GetDocumentPath());
        ASSERT_EQ(1, loaded.m_bComplete);
        // This supplement belongs to the newly loaded document, so its marks come from reading the
        // package and not from the save above.
        CsSupplementPtr reread = CsIsDocInvoicePtr(loaded.m_pDocument)->GetSupplementList()->GetAt(0);
        EXPECT_EQ(1, reread->ExistsInArchive());
        EXPECT_EQ(1, reread->IsDigestValid());
    }
}

TEST_F(CsIsDocInvoiceFactorySaveTest, PackagesCarryAManifestFromIsdoc601)
{
    const std::string attachment = m_Scratch.Write("scan.pdf", "attachment");
    const struct
    {
        const char* version;
        bool manifest;
    } cases[] = {{"5.3", false}, {"6.0.1", true}, {"6.0.2", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        CsIsDocFillFactoryPtr holder;
        CsIsDocInvoiceFactory* factory = FactoryOf(c.version, holder);
        CsIsDocInvoicePtr invoice = NewInvoice(holder);
        Attach(invoice, attachment, "scan.pdf");
        // The mode check below is about a new package, so the one left by the previous pass must
        // go first; otherwise this save would replace an existing file.
        std::filesystem::remove(m_Scratch.PathOf("pack.isdocx"));
        CsDocSaveCtx ctx = factory->SaveDocument(m_Scratch.TextOf("pack.isdocx"), CsIsDocDocumentPtr(invoice),
                                                 CsCertInfo(), HashAlgorithm::haSHA256);
        ASSERT_EQ(1, ctx.IsSuccessfullySaved()) << CodesOf(ctx);
        // A new package gets the usual mode of a new file, not the private one of its temporary file.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(static_cast<int>(0666 & ~mask),
                  static_cast<int>(std::filesystem::status(m_Scratch.PathOf("pack.isdocx")).permissions()));
        CsList<CString> entries = CsZipHelper::ListZipEntries(ctx.GetDocumentPath());
        // The order of entries is part of the check: main document, then the manifest if there is
        // one, then the attachments. So scan.pdf is entry 2 of three in 6.0.1 and 6.0.2, and entry
        // 1 of two in 5.3.
        ASSERT_EQ(c.manifest ? 3 : 2, entries.GetCount());
        EXPECT_EQ(CString("pack.isdoc"), entries[0]);
        EXPECT_EQ(CString("scan.pdf"), entries[c.manifest ? 2 : 1]);
        if (c.manifest)
        {
            EXPECT_EQ(CString("manifest.xml"), entries[1]);
            LONG length = 0;
            std::unique_ptr<BYTE[]> bytes =
                CsZipHelper::UnzipEntryByNameToMemory(ctx.GetDocumentPath(), "manifest.xml", length);
            // The string is built from the returned length, so nothing depends on the buffer
            // ending with a zero byte.
            const std::string manifest(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length));
            EXPECT_NE(std::string::npos, manifest.find("xmlns=\"http://isdoc.cz/namespace/2013/manifest\""));
            EXPECT_NE(std::string::npos, manifest.find("filename=\"pack.isdoc\""));
        }
    }
}

// Four attachments go in and only kept.txt survives. An attachment that cannot be packed does not
// fail the save: it is recorded, dropped and the package is still written, so a caller must look
// at the records even after success.
TEST_F(CsIsDocInvoiceFactorySaveTest, MissingAndUnreadableAttachmentsAreLeftOutAndRecorded)
{
    CsIsDocFillFactoryPtr holder;
    CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
    CsIsDocInvoicePtr invoice = NewInvoice(holder);
    const std::string kept = m_Scratch.Write("kept.txt", "kept");
    const std::string gone = m_Scratch.Write("gone.txt", "gone");
    std::filesystem::create_directory(m_Scratch.PathOf("folder.txt"));
    Attach(invoice, kept, "kept.txt");
    Attach(invoice, gone, "gone.txt");
    Attach(invoice, m_Scratch.PathOf("folder.txt"), "folder.txt");
    // A FIFO is refused like the folder, without being waited on.
    ASSERT_EQ(0, mkfifo(m_Scratch.PathOf("fifo.txt").c_str(), 0600));
    Attach(invoice, m_Scratch.PathOf("fifo.txt"), "fifo.txt");
    // Removed only after it was attached, so that the path was good at that time and the save is
    // what finds the file missing.
    std::filesystem::remove(gone);

    CsDocSaveCtx ctx = factory->SaveDocument(m_Scratch.TextOf("out.isdocx"), CsIsDocDocumentPtr(invoice), CsCertInfo(),
                                             HashAlgorithm::haSHA256);
    ASSERT_EQ(1, ctx.IsSuccessfullySaved()) << CodesOf(ctx);
    // A missing file gives 209, and something that is there but is no regular file gives 210. The
    // records run from the last attachment to the first: fifo.txt, folder.txt, then gone.txt.
    EXPECT_EQ("210,210,209", CodesOf(ctx));
    EXPECT_EQ(CString(m_Scratch.PathOf("fifo.txt")), ctx.GetExceptions()[0].m_strFilePath);
    EXPECT_EQ(CString(m_Scratch.PathOf("folder.txt")), ctx.GetExceptions()[1].m_strFilePath);
    // The save takes the dropped attachments out of the caller's invoice too, not just out of the
    // package.
    ASSERT_EQ(1, invoice->GetSupplementList()->GetCount());
    CsList<CString> entries = CsZipHelper::ListZipEntries(ctx.GetDocumentPath());
    ASSERT_EQ(3, entries.GetCount());
    EXPECT_EQ(CString("kept.txt"), entries[2]);
}

// Every failure is a clear record, the old target stays byte for byte, and nothing is left beside it.
TEST_F(CsIsDocInvoiceFactorySaveTest, FailuresLeaveTheTargetAsItWas)
{
    const std::string old = "<old>previous version</old>";
    // Each row names the one code expected, an optional step that spoils the target, and a
    // function that supplies the certificate when the row is run.
    const struct
    {
        const char* name;
        const char* target;
        bool attachment;
        int code;
        std::function<void(IoTest::ScratchFolder&)> arrange;
        std::function<CsCertInfo()> cert;
    } cases[] = {
        {"read-only file", "ro.isdoc", false, 213,
         [](IoTest::ScratchFolder& s)
         { std::filesystem::permissions(s.PathOf("ro.isdoc"), std::filesystem::perms::owner_read); },
         [] { return CsCertInfo(); }},
        {"read-only package", "ro.isdocx", true, 213,
         [](IoTest::ScratchFolder& s)
         { std::filesystem::permissions(s.PathOf("ro.isdocx"), std::filesystem::perms::owner_read); },
         [] { return CsCertInfo(); }},
        {"signer without key in the store", "unsigned.isdoc", false, 212, nullptr,
         []
         {
             // The certificate claims the "MY" store and a private key, but no file for it was
             // ever written there, so the search for the key fails at signing time.
             CsCertInfo stranger(TC::MakeCert("Velmora Stranger", nullptr, -3600, 86400, false).Cert());
             stranger.Store = CsCertStore::storeMy;
             stranger.bHasPrivateKey = 1;
             return stranger;
         }},
        {"signed package with MD5", "md5.isdocx", true, 212, nullptr, [] { return Signer(); }},
    };
    // Written for every row, also those that attach nothing, so the list of leftovers at the end
    // of each pass is the same.
    const std::string attachment = m_Scratch.Write("att.bin", "attachment bytes");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string target = m_Scratch.Write(c.target, old);
        // An empty std::function throws when called, and the rows without a preparing step hold
        // nullptr.
        if (c.arrange)
        {
            c.arrange(m_Scratch);
        }
        CsIsDocFillFactoryPtr holder;
        CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
        CsIsDocInvoicePtr invoice = NewInvoice(holder);
        if (c.attachment)
        {
            Attach(invoice, attachment, "att.bin");
        }
        // The algorithm is picked by the text of the row's name: only the row with "MD5" in it
        // gets haMD5. Renaming that row without keeping the word would turn it into an ordinary
        // SHA-256 save.
        const HashAlgorithm::HashAlgorithmEnum algorithm =
            std::string(c.name).find("MD5") != std::string::npos ? HashAlgorithm::haMD5 : HashAlgorithm::haSHA256;
        CsDocSaveCtx ctx = factory->SaveDocument(CString(target), CsIsDocDocumentPtr(invoice), c.cert(), algorithm);
        EXPECT_EQ(0, ctx.IsSuccessfullySaved());
        EXPECT_EQ(std::to_string(c.code), CodesOf(ctx));
        EXPECT_TRUE(old == IoTest::ReadFile(target));
        // Rows without an attachment have an empty list, so the count is tested before GetAt(0).
        // With an attachment, a failed save must not leave it marked as being in an archive.
        EXPECT_EQ(0, invoice->GetSupplementList()->GetCount()
                         ? invoice->GetSupplementList()->GetAt(0)->ExistsInArchive()
                         : 0);
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        // With the target gone, the attachment is the only file that may remain, so any temporary
        // file left by the save would show up in the next check.
        std::filesystem::remove(target);
        EXPECT_EQ("att.bin ", Leftovers({}));
    }
}

TEST_F(CsIsDocInvoiceFactorySaveTest, AFullDiskLeavesTheTargetAndMarksNoAttachment)
{
    const std::string old(100, 'o');
    // Bytes that do not compress, so that the package outgrows the limit as the file does.
    std::string noise(64 * 1024, '\0');
    // A fixed seed gives the same bytes on each run. Unsigned arithmetic wraps by definition, and
    // bits 16 to 23 are used because the low bits of such a generator repeat quickly. The first
    // step gives state 3554416254 and so the byte 220.
    unsigned state = 12345;
    for (char& c : noise)
    {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    // Must be written before the limit is set, as its 65536 bytes are far over the 1024 allowed
    // during the save.
    const std::string attachment = m_Scratch.Write("big.bin", noise);
    for (bool package : {false, true})
    {
        SCOPED_TRACE(package ? "package" : "file");
        const std::string target = m_Scratch.Write(package ? "full.isdocx" : "full.isdoc", old);
        CsIsDocFillFactoryPtr holder;
        CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
        CsIsDocInvoicePtr invoice = NewInvoice(holder);
        if (package)
        {
            Attach(invoice, attachment, "big.bin");
        }
        // Declared outside the block so that the result outlives the limit. The checks run after
        // the limit is lifted, when gtest can again write its own output without running into it.
        CsDocSaveCtx ctx;
        {
            FileSizeLimit limit(1024);
            ctx =
                factory->SaveDocument(CString(target), CsIsDocDocumentPtr(invoice), Signer(), HashAlgorithm::haSHA256);
        }
        EXPECT_EQ(0, ctx.IsSuccessfullySaved());
        EXPECT_EQ("213", CodesOf(ctx));
        EXPECT_TRUE(old == IoTest::ReadFile(target));
        if (package)
        {
            EXPECT_EQ(0, invoice->GetSupplementList()->GetAt(0)->ExistsInArchive());
        }
        std::filesystem::remove(target);
        EXPECT_EQ("big.bin ", Leftovers({}));
    }
}

// One factory is used for several failing saves in turn, so a failure must not spoil it for the
// next. The save does not create missing folders: a path whose parent is absent gets the same 213
// as any other target it cannot write.
TEST_F(CsIsDocInvoiceFactorySaveTest, TargetsThatCannotBeWritten)
{
    CsIsDocFillFactoryPtr holder;
    CsIsDocInvoiceFactory* factory = FactoryOf("5.3.1", holder);
    std::filesystem::create_directory(m_Scratch.PathOf("folder.isdoc"));
    const std::string file = m_Scratch.Write("file", "x");
    const struct
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", m_Scratch.PathOf("no/such/folder/a.isdoc")},
        {"folder at the target", m_Scratch.PathOf("folder.isdoc")},
        {"a file as the folder", file + "/a.isdoc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsDocSaveCtx ctx = factory->SaveDocument(CString(c.path), CsIsDocDocumentPtr(NewInvoice(holder)), CsCertInfo(),
                                                 HashAlgorithm::haSHA256);
        EXPECT_EQ(0, ctx.IsSuccessfullySaved());
        EXPECT_EQ("213", CodesOf(ctx));
    }
    // Root ignores permission bits and could write into the locked folder, so this part runs only
    // for ordinary users.
    if (geteuid() != 0)
    {
        std::filesystem::create_directory(m_Scratch.PathOf("locked"));
        // Read and execute without write: the folder can be entered and listed, but no file can be
        // created in it, neither the target nor a temporary one.
        std::filesystem::permissions(m_Scratch.PathOf("locked"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        CsDocSaveCtx ctx =
            factory->SaveDocument(m_Scratch.TextOf("locked/a.isdoc"), CsIsDocDocumentPtr(NewInvoice(holder)),
                                  CsCertInfo(), HashAlgorithm::haSHA256);
        EXPECT_EQ("213", CodesOf(ctx));
        std::filesystem::permissions(m_Scratch.PathOf("locked"), std::filesystem::perms::owner_all);
    }
}

TEST_F(CsIsDocInvoiceFactorySaveTest, ASchemaErrorIsReportedBeforeAnythingIsWritten)
{
    CsIsDocFillFactoryPtr holder;
    CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
    CsIsDocInvoicePtr invoice = NewInvoice(holder);
    // A value the schema refuses, so the document can be built in the model but fails validation.
    invoice->SetLocalCurrencyCode("NOT A CURRENCY");
    invoice->SetFilled();
    const std::string target = m_Scratch.Write("bad.isdoc", "old");
    CsDocSaveCtx ctx =
        factory->SaveDocument(CString(target), CsIsDocDocumentPtr(invoice), Signer(), HashAlgorithm::haSHA256);
    EXPECT_EQ(0, ctx.IsSuccessfullySaved());
    ASSERT_TRUE(ctx.HasExceptions());
    EXPECT_EQ(211, ctx.GetExceptions()[0].m_iErrorCode);
    // Find returns -1 when the text is absent, so this requires the message to say where in the
    // document the error is.
    EXPECT_NE(-1, ctx.GetExceptions()[0].m_strMessage.Find("line"));
    EXPECT_EQ("old", IoTest::ReadFile(target));
    // The factory keeps the errors of its last validation, so they can still be read from it after
    // the save has returned.
    EXPECT_LT(0, factory->GetLastValidationExceptions().GetCount());
}

// The callback gets the context before anything is written, and whatever it changes there, the
// overwrite switch or the path, is what the save then follows.
TEST_F(CsIsDocInvoiceFactorySaveTest, TheCallbackAndOverwriteDecideWhetherTheFileIsWritten)
{
    CsIsDocFillFactoryPtr holder;
    CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
    const std::string existing = m_Scratch.Write("keep.isdoc", "old");

    // Overwrite off and an existing target: nothing written, no failure to record.
    CsDocSaveCtx kept = factory->SaveDocument(CString(existing), CsIsDocDocumentPtr(NewInvoice(holder)), CsCertInfo(),
                                              HashAlgorithm::haSHA256, [](CsDocSaveCtx* ctx) { ctx->SetOverwrite(0); });
    // Declining to overwrite is neither a success nor an error: the save reports 0 with no
    // records. An empty list of records is therefore no proof that the file was written.
    EXPECT_EQ(0, kept.IsSuccessfullySaved());
    EXPECT_EQ("", CodesOf(kept));
    EXPECT_EQ("old", IoTest::ReadFile(existing));

    // The callback moves the target; the extension is adjusted again afterwards.
    CsDocSaveCtx moved = factory->SaveDocument(
        CString(existing), CsIsDocDocumentPtr(NewInvoice(holder)), CsCertInfo(), HashAlgorithm::haSHA256,
        [&](CsDocSaveCtx* ctx) { ctx->SetDocumentPath(m_Scratch.TextOf("moved.isdocx")); });
    EXPECT_EQ(1, moved.IsSuccessfullySaved());
    // The callback asked for moved.isdocx, but the invoice has no attachments, so the name ends as
    // moved.isdoc.
    EXPECT_EQ(m_Scratch.TextOf("moved.isdoc"), moved.GetDocumentPath());
    EXPECT_EQ("old", IoTest::ReadFile(existing));
}

// Follows one file through its states: saved without a signature, signed in place, then refused a
// second signature.
TEST_F(CsIsDocInvoiceFactorySaveTest, SignInvoiceSignsAFileInPlace)
{
    CsIsDocFillFactoryPtr holder;
    CsIsDocInvoiceFactory* factory = FactoryOf("6.0.2", holder);
    CsDocSaveCtx ctx = factory->SaveDocument(m_Scratch.TextOf("later.isdoc"), CsIsDocDocumentPtr(NewInvoice(holder)),
                                             CsCertInfo(), HashAlgorithm::haSHA256);
    ASSERT_EQ(1, ctx.IsSuccessfullySaved());
    EXPECT_EQ(VR::NoSignature, CsXmlDSignature::VerifyXmlFileX509Signature(ctx.GetDocumentPath()));
    EXPECT_EQ(TRUE, factory->SignInvoice(ctx.GetDocumentPath(), Signer(), HashAlgorithm::haSHA512));
    EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(ctx.GetDocumentPath()));
    // Signing it again would break the signature it holds: refused, and the file is left byte for byte.
    const std::string path = ctx.GetDocumentPath().GetString();
    const std::string before = IoTest::ReadFile(path);
    EXPECT_EQ(FALSE, factory->SignInvoice(ctx.GetDocumentPath(), Signer(), HashAlgorithm::haSHA256));
    // The reason is read straight after the refused call, since it describes the last signing and
    // a later one could replace it.
    EXPECT_EQ(CsSignatureValidationResult::ReasonExistingSignature, CsXmlDSignature::GetLastSigningReason());
    EXPECT_EQ(before, IoTest::ReadFile(path));
    EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(ctx.GetDocumentPath()));
    // Neither the successful signing nor the refused one may leave its temporary file,
    // recognisable by ".signing-" in the name, beside the document.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".signing-"));
    }
    // A missing file is reported by the return value, without an exception.
    EXPECT_EQ(FALSE, factory->SignInvoice(m_Scratch.TextOf("missing.isdoc"), Signer(), HashAlgorithm::haSHA512));
}

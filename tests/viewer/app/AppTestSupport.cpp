// SPDX-License-Identifier: MIT
#include "AppTestSupport.h"

#include "isdoc/io/CsZipHelper.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace AppTest
{
// Supplies the viewer's tests with input and helpers: sample invoices from the shared folder,
// variants made by editing a sample's text, a signed package and a copied program folder with a
// wrapped template. A page can be rendered through the program's own XML layer or by the xsltproc
// tool, which gives a test two results to compare. The variants are made by plain string search,
// so they depend on the exact spelling of the sample's tags and attributes.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMORA_SHARED_DIR) + "/isdoc/samples"))
    {
        if (entry.path().extension() == ".isdoc")
        {
            files.push_back(entry.path().string());
        }
    }
    // A directory is listed in no fixed order; sorting gives each run the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::string SamplePath(const std::string& name)
{
    return std::string(VELMORA_SHARED_DIR) + "/isdoc/samples/" + name;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Repeats the sample's first invoice line: with lines at 3, copy-1 and copy-2 are added after it,
// and with 1 or less the sample comes back unchanged.
std::string LongInvoice(int lines)
{
    std::string xml = ReadFile(SamplePath("isdoc-pdf_test001.isdoc"));
    const std::size_t start = xml.find("<InvoiceLine>");
    const std::size_t end = xml.find("</InvoiceLine>", start);
    // One check covers both tags, since a search that starts from npos finds nothing either.
    if (end == std::string::npos)
    {
        return xml;
    }
    // 14 is the length of the closing tag, which belongs to the copied line.
    const std::string line = xml.substr(start, end + 14 - start);
    // Each line keeps an ID of its own: the schema wants them unique.
    const std::size_t id = line.find("<ID>") + 4;
    const std::size_t idEnd = line.find("</ID>", id);
    std::string more;
    for (int i = 1; i < lines; ++i)
    {
        more += line.substr(0, id) + "copy-" + std::to_string(i) + line.substr(idEnd);
    }
    xml.insert(end + 14, more);
    return xml;
}

std::string ReportPage(const std::string& xmlPath, const std::string& xslPath)
{
    CsXmlDocPtr doc(new CsXmlDoc(CString(xmlPath)));
    if (!doc->Load())
    {
        return std::string();
    }
    doc->SetConvertCodePage(0);
    // As the program does: its templates import one core template from a sibling folder.
    CsLibXml2Layer::AddStylesheetRoot(CString(VELMORA_VIEWER_DATA_DIR));
    return doc->XsltTransform(CString(xslPath)).Str();
}

// Errors are discarded and the exit status is not looked at, so a failed run shows only as an
// empty or incomplete page. The quotes let the paths hold spaces, but not a single quote.
std::string XsltprocPage(const std::string& xmlPath, const std::string& xslPath)
{
    const std::string command = "xsltproc --nonet '" + xslPath + "' '" + xmlPath + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

bool HaveXsltproc()
{
    return std::system("command -v xsltproc >/dev/null 2>&1") == 0;
}

// Gives the order, delivery note, original document and contract references the same id "1", so a
// line's ref="1" can be resolved only together with the kind of element it stands in.
std::string SameIdReferencesDocument()
{
    std::string xml = ReadFile(SamplePath("isdoc-pdf_test001.isdoc"));
    const auto replaceAll = [&xml](const std::string& from, const std::string& to)
    {
        // The search goes on behind the inserted text: the second replacement begins with the very
        // tag it replaces and would otherwise be found again without end.
        for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
        {
            xml.replace(at, from.size(), to);
        }
    };
    replaceAll("<DeliveryNoteReferences><DeliveryNoteReference id=\"DL-1/2021\">",
               "<OrderReferences><OrderReference id=\"1\"><SalesOrderID>OBJ-777</SalesOrderID>"
               "<IssueDate>2021-03-15</IssueDate></OrderReference></OrderReferences>"
               "<DeliveryNoteReferences><DeliveryNoteReference id=\"1\">");
    replaceAll("</DeliveryNoteReferences>",
               "</DeliveryNoteReferences><OriginalDocumentReferences><OriginalDocumentReference id=\"1\">"
               "<ID>FV-90/2021</ID></OriginalDocumentReference></OriginalDocumentReferences><ContractReferences>"
               "<ContractReference id=\"1\"><ID>SML-5</ID><IssueDate>2020-01-01</IssueDate></ContractReference>"
               "</ContractReferences>");
    // Each line's delivery-note reference, whatever its line number, becomes the four references.
    const std::string open = "<DeliveryNoteReference ref=\"DL-1/2021\">";
    const std::string close = "</DeliveryNoteReference>";
    // Moving on by one character is enough here, because the new text has ref="1" and so never
    // matches the opening tag searched for.
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
    {
        xml.replace(at, xml.find(close, at) + close.size() - at,
                    "<OrderReference ref=\"1\"><LineID>7</LineID></OrderReference><DeliveryNoteReference ref=\"1\">"
                    "<LineID>4</LineID></DeliveryNoteReference><OriginalDocumentReference ref=\"1\"><LineID>3"
                    "</LineID></OriginalDocumentReference><ContractReference ref=\"1\"><ParagraphID>4.2"
                    "</ParagraphID></ContractReference>");
    }
    return xml;
}

// A null value removes the variable for the scope. The old value is copied, as the pointer from
// getenv may not survive the change, and the flag keeps a variable that was empty apart from one
// that was not set.
ScopedEnv::ScopedEnv(const char* name, const char* value) : m_strName(name)
{
    if (const char* old = getenv(name))
    {
        m_bHadOld = true;
        m_strOld = old;
    }
    if (value != nullptr)
    {
        setenv(name, value, 1);
    }
    else
    {
        unsetenv(name);
    }
}

// Scopes on the same variable must end in reverse order, or an outer value is put back too early.
ScopedEnv::~ScopedEnv()
{
    if (m_bHadOld)
    {
        setenv(m_strName.c_str(), m_strOld.c_str(), 1);
    }
    else
    {
        unsetenv(m_strName.c_str());
    }
}
// The manifest names its main document by the entry name given to the invoice in the package, so
// the two must change together. An empty string means that the package was not made.
std::string WriteSignedPackage(const ScratchFolder& folder)
{
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(SamplePath("dsig-demo_priklad-podepsany.isdoc").c_str()), "faktura.isdoc"});
    const std::string manifest =
        folder.Write("manifest.xml", "<?xml version=\"1.0\"?>\n"
                                     "<manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                     "<maindocument filename=\"faktura.isdoc\"/></manifest>\n");
    files.Add(ts_ZipFileDef{CString(manifest.c_str()), "manifest.xml"});
    const std::string package = folder.Path() + "/podepsaná faktura.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}

// Works on a copy, so the program's own data stay untouched. The wrapper takes the template's
// name, calls t:hold first and then lets the imported original produce the page. The text in hold
// becomes the call's arguments: "5" gives t:hold(5), and an empty one gives t:hold().
void WrapProgramTemplate(const ScratchFolder& program, const std::string& name, const std::string& hold)
{
    std::filesystem::copy(VELMORA_VIEWER_DATA_DIR, program.Path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path xsl = std::filesystem::path(program.Path()) / "Xsl" / (name + ".xsl");
    // The rename must come before the write, which would otherwise empty the original template.
    std::filesystem::rename(xsl, xsl.parent_path() / (name + "Wrapped.xsl"));
    std::ofstream(xsl) << R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:t="urn:velmora:test"
    exclude-result-prefixes="t">
  <xsl:import href=")x" << name << R"x(Wrapped.xsl"/>
  <xsl:template match="/">
    <xsl:value-of select="t:hold()x" << hold << R"x()"/>
    <xsl:apply-imports/>
  </xsl:template>
</xsl:stylesheet>)x";
}
} // namespace AppTest

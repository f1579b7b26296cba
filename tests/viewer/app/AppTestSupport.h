// SPDX-License-Identifier: MIT
#pragma once

#include "tests/ScratchFolder.h"

#include <string>
#include <vector>

// Shared pieces of the viewer application's tests.
namespace AppTest
{
// The sample documents of the shared folder (plain .isdoc files), full paths.
std::vector<std::string> SampleFiles();
std::string SamplePath(const std::string& name);
std::string ReadFile(const std::string& path);
// The text of the sample invoice isdoc-pdf_test001.isdoc with its line repeated: lines in all, whose pages take long
// to make.
std::string LongInvoice(int lines);
// The page the program makes of the document with the report template at xslPath, the program's template folder
// registered as the program registers it; empty when the document is not read.
std::string ReportPage(const std::string& xmlPath, const std::string& xslPath);
// The page xsltproc makes of the document with the same template, without the program's extension functions; empty
// when it fails.
std::string XsltprocPage(const std::string& xmlPath, const std::string& xslPath);
bool HaveXsltproc();
// A valid 6.0.2 invoice (the ABRA sample) whose order, delivery note, corrected document and contract all have the id
// "1", each line with references naming all four: order OBJ-777 of 15. 3. 2021 line 7, delivery note DL-1/2021 of
// 1. 4. 2021 line 4, corrected document FV-90/2021 line 3, contract SML-5 of 1. 1. 2020 paragraph 4.2.
std::string SameIdReferencesDocument();

// A scratch folder of the viewer's tests.
class ScratchFolder : public TestFiles::ScratchFolder
{
public:
    ScratchFolder() : TestFiles::ScratchFolder("velmora-app-test") {}
};

// Sets an environment variable for the scope and restores it after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHadOld = false;
};
// A package in the folder whose main document is the signed sample; its path, or empty when it cannot be written.
std::string WriteSignedPackage(const ScratchFolder& folder);
// The program's data copied into program with its template Xsl/<name>.xsl wrapped: the wrapper hands the value of the
// XPath expression hold to XsltHold (tests/xml/XsltHold.h) first, then makes the page as the template does.
void WrapProgramTemplate(const ScratchFolder& program, const std::string& name, const std::string& hold);
} // namespace AppTest

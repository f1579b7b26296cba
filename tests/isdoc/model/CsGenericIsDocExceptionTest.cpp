// SPDX-License-Identifier: MIT
#include "isdoc/model/CsGenericIsDocException.h"

#include "isdoc/model/CsDocSaveCtx.h"
#include "isdoc/model/CsIsDocArgumentNullException.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocSaveException.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// The exception is thrown as a pointer to a heap object and caught through the framework's base
// pointer, so the handler has to find the family again with dynamic_cast before it can read the
// code and the message.
TEST(CsGenericIsDocExceptionTest, ThrownByPointerAndCaughtAsFrameworkException)
{
    try
    {
        throw new CsIsDocArgumentNullException("FillerFactory instance cannot be null.");
    }
    catch (CException* e)
    {
        auto* family = dynamic_cast<CsGenericIsDocException*>(e);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->m_iErrorCode, 201);
        EXPECT_STREQ(family->m_strMessage, "FillerFactory instance cannot be null.");
        // The framework sees a plain exception without a text of its own.
        EXPECT_TRUE(e->GetErrorText().IsEmpty());
        // The handler owns an exception caught by pointer; without this call the object would
        // leak.
        e->Delete();
    }
}

// The constructor takes only a message, so 201 has to come from the type itself, whatever the text
// is, even an empty one.
TEST(CsGenericIsDocExceptionTest, ArgumentNullAlwaysCarries201)
{
    CsIsDocArgumentNullException a("x");
    CsIsDocArgumentNullException b("");
    EXPECT_EQ(a.m_iErrorCode, 201);
    EXPECT_EQ(b.m_iErrorCode, 201);

    CsIsDocArgumentNullException moved(std::move(a));
    // Moving from this type acts as a copy: the source keeps its message "x" and stays readable.
    EXPECT_STREQ(moved.m_strMessage, "x");
    EXPECT_STREQ(a.m_strMessage, "x");
    b = moved;
    EXPECT_STREQ(b.m_strMessage, "x");
}

TEST(CsGenericIsDocExceptionTest, CopiesAndAssignmentsKeepCodeAndMessage)
{
    CsIsDocUnsupportedOperationException refusal(205, "Specified index is out of range");
    CsIsDocUnsupportedOperationException copy(refusal);
    EXPECT_EQ(copy.m_iErrorCode, 205);
    EXPECT_STREQ(copy.m_strMessage, "Specified index is out of range");

    CsGenericIsDocException generic;
    EXPECT_TRUE(generic.m_strMessage.IsEmpty());
    // Assigning to the base type takes over only the part the base knows; the code 205 replaces
    // the default one.
    generic = refusal;
    EXPECT_EQ(generic.m_iErrorCode, 205);
}

TEST(CsGenericIsDocExceptionTest, SaveExceptionCopiesItsPathAndSurvivesSelfAssignment)
{
    CsIsDocSaveException missing(209, "Could not find supplement file", "/tmp/a.pdf");
    CsIsDocSaveException copy(missing);
    EXPECT_EQ(copy.m_iErrorCode, 209);
    EXPECT_STREQ(copy.m_strMessage, "Could not find supplement file");
    EXPECT_STREQ(copy.m_strFilePath, "/tmp/a.pdf");

    // Through the alias the object is assigned to itself. An operator that cleared its members
    // before copying them would lose the code, the message and the path checked below.
    CsIsDocSaveException& self = copy;
    copy = self;
    EXPECT_EQ(copy.m_iErrorCode, 209);
    EXPECT_STREQ(copy.m_strMessage, "Could not find supplement file");
    EXPECT_STREQ(copy.m_strFilePath, "/tmp/a.pdf");

    CsIsDocSaveException assigned;
    assigned = missing;
    EXPECT_STREQ(assigned.m_strFilePath, "/tmp/a.pdf");
}

TEST(CsGenericIsDocExceptionTest, BusinessFailureHoldsPathCodeAndKind)
{
    // The path passed in becomes the message, and 206 is not passed at all: it comes from the
    // class.
    CsIsDocBusinessValidationException failure("//Invoice/UUID", BusinessValidationCodes::InvalidUuid,
                                               IsDocTypes::Invoice);
    EXPECT_EQ(failure.m_iErrorCode, 206);
    EXPECT_STREQ(failure.m_strMessage, "//Invoice/UUID");
    // Plain numbers pin the values of the enumerators InvalidUuid (2) and Invoice (1), so
    // renumbering them fails here.
    EXPECT_EQ(failure.m_eValidationCode, 2);
    EXPECT_EQ(failure.m_eClassType, 1);

    CsIsDocValidationErrors errors;
    errors.Add(failure);
    // The temporary is gone after this statement, so the list has to hold a value of its own for
    // the checks on copy[1].
    errors.Add(CsIsDocBusinessValidationException("InvoiceLines[1]", BusinessValidationCodes::ForeignAmountMissing,
                                                  IsDocTypes::InvoiceLine));
    CsIsDocValidationErrors copy(errors);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy[1].m_eClassType, IsDocTypes::InvoiceLine);
    EXPECT_EQ(copy[1].m_eValidationCode, BusinessValidationCodes::ForeignAmountMissing);
    EXPECT_STREQ(copy[1].m_strMessage, "InvoiceLines[1]");
}

TEST(CsGenericIsDocExceptionTest, PrependMessagePartPutsThePartDirectlyInFront)
{
    struct Case
    {
        const char* name;
        const char* part;
        const char* message;
        const char* expected;
    };
    // The part and the message are joined as plain text, never as a format: "100 %1 %s" before
    // "a%2b" gives "100 %1 %sa%2b", with each percent sign kept.
    const Case cases[] = {
        {"text", "Chybné UUID: ", "//Invoice/UUID", "Chybné UUID: //Invoice/UUID"},
        {"empty part", "", "//Invoice/UUID", "//Invoice/UUID"},
        {"percent kept", "100 %1 %s", "a%2b", "100 %1 %sa%2b"},
        {"empty message", "P", "", "P"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsIsDocBusinessValidationException failure(c.message, BusinessValidationCodes::InvalidUuid,
                                                   IsDocTypes::Invoice);
        failure.PrependMessagePart(c.part);
        EXPECT_STREQ(failure.m_strMessage, c.expected);
    }
}

TEST(CsDocSaveCtxTest, DefaultsAndSetters)
{
    CsDocSaveCtx context;
    EXPECT_EQ(context.GetOverwrite(), 1);
    EXPECT_EQ(context.GetPerformSave(), 1);
    EXPECT_EQ(context.IsPackage(), 0);
    EXPECT_EQ(context.IsSuccessfullySaved(), 0);
    EXPECT_TRUE(context.GetDocumentPath().IsEmpty());
    EXPECT_EQ(context.HasExceptions(), 0);
    EXPECT_EQ(context.FileExists(), 0);

    // Each setter moves its flag away from the default checked above, so a setter without effect
    // would fail.
    context.SetPerfromSave(0);
    context.SetOverwrite(0);
    context.SetIsPackage(1);
    context.SetIsSuccessfullySaved(1);
    EXPECT_EQ(context.GetPerformSave(), 0);
    EXPECT_EQ(context.GetOverwrite(), 0);
    EXPECT_EQ(context.IsPackage(), 1);
    EXPECT_EQ(context.IsSuccessfullySaved(), 1);
}

TEST(CsDocSaveCtxTest, FileExistsForFilesAndFolders)
{
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char folderTemplate[] = "/tmp/fakturon-savectx-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string file = folder + "/faktura.isdoc";

    CsDocSaveCtx context;
    context.SetDocumentPath(CString(folder));
    EXPECT_EQ(context.FileExists(), 1);

    // The path is set once and asked about twice: 0 before the file is created, 1 after, so the
    // answer must follow the disk and not be kept from the first call.
    context.SetDocumentPath(CString(file));
    EXPECT_EQ(context.FileExists(), 0);
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(context.FileExists(), 1);

    // The file goes first, because rmdir removes only an empty folder.
    unlink(file.c_str());
    rmdir(folder.c_str());
}

TEST(CsDocSaveCtxTest, CopyOwnsItsExceptions)
{
    CsDocSaveCtx source;
    source.SetDocumentPath("/data/faktura.isdocx");
    source.SetIsPackage(1);
    source.GetExceptions().Add(CsIsDocSaveException(209, "Could not find supplement file", "/data/a.pdf"));

    CsDocSaveCtx copy(source);
    EXPECT_STREQ(copy.GetDocumentPath(), "/data/faktura.isdocx");
    EXPECT_EQ(copy.IsPackage(), 1);
    ASSERT_EQ(copy.GetExceptions().GetCount(), 1);
    EXPECT_STREQ(copy.GetExceptions()[0].m_strFilePath, "/data/a.pdf");

    // The copy is changed in both ways, by a new element and by an edit of an old one. With a
    // shared list the source would show two exceptions and the path "changed".
    copy.GetExceptions().Add(CsIsDocSaveException(210, "Could not open given supplement file", "/data/b.pdf"));
    copy.GetExceptions()[0].m_strFilePath = "changed";
    EXPECT_EQ(source.GetExceptions().GetCount(), 1);
    EXPECT_STREQ(source.GetExceptions()[0].m_strFilePath, "/data/a.pdf");

    CsDocSaveCtx assigned;
    // Assignment replaces the empty list of a default context with both exceptions of the copy,
    // which also turns HasExceptions from 0 to 1.
    assigned = copy;
    EXPECT_EQ(assigned.GetExceptions().GetCount(), 2);
    EXPECT_EQ(assigned.HasExceptions(), 1);
}

// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include "IsDocTestFactory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Exercises a fill factory through its handle: the texts it stores, the save context it builds and
// the fillers it hands out. The last document path is kept as given but read back only while a
// file exists there, so the second test creates that file between two reads. The last test keeps a
// raw pointer beside the handle, which lets it compare identities and count references without
// adding one.
TEST(CsIsDocFillFactoryBaseTest, TextsAndSaveContext)
{
    CsIsDocFillFactoryPtr factory(new TestFillFactory);
    EXPECT_TRUE(factory->GetSelectionNamespaceAlias().IsEmpty());
    factory->SetSelectionNamespaceAlias("inv");
    EXPECT_STREQ(factory->GetSelectionNamespaceAlias(), "inv");

    CsDocSaveCtx context = factory->GetSaveCtx("/data/faktura.isdoc");
    EXPECT_STREQ(context.GetDocumentPath(), "/data/faktura.isdoc");
    EXPECT_EQ(context.GetOverwrite(), 1);
    EXPECT_EQ(context.HasExceptions(), 0);
}

TEST(CsIsDocFillFactoryBaseTest, LastDocumentPathOnlyWhileItExists)
{
    char folderTemplate[] = "/tmp/fakturon-factory-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string file = std::string(folderTemplate) + "/faktura.isdoc";

    CsIsDocFillFactoryPtr factory(new TestFillFactory);
    EXPECT_TRUE(factory->GetLastDocumentFilePath().IsEmpty());
    factory->SetLastDocumentFilePath(CString(file));
    // The path was set just above, but no file is there yet, so the getter answers empty. Once the
    // file is created below, the same stored path comes back without another set.
    EXPECT_TRUE(factory->GetLastDocumentFilePath().IsEmpty());

    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_STREQ(factory->GetLastDocumentFilePath(), file.c_str());

    // rmdir removes only an empty directory, so the file has to go first.
    unlink(file.c_str());
    rmdir(folderTemplate);
}

TEST(CsIsDocFillFactoryBaseTest, GettersHandOutNewFillersBoundToTheFactory)
{
    TestFillFactory* factory = new TestFillFactory;
    CsIsDocFillFactoryPtr hold(factory);
    CsIsDocFillerPtr first = hold->GetPartyFiller();
    CsIsDocFillerPtr second = hold->GetPartyFiller();
    ASSERT_NE(first.Ptr(), nullptr);
    EXPECT_NE(first.Ptr(), second.Ptr());
    EXPECT_EQ(first->GetFactory(), factory);
    // A filler never keeps its factory alive.
    EXPECT_EQ(factory->GetRefCount(), 1);
    EXPECT_EQ(hold->IsSupportingDocType(IsDocTypes::Invoice), 1);
    EXPECT_EQ(hold->IsSupportingDocType(IsDocTypes::Party), 0);
}

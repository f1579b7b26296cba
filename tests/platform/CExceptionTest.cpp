// SPDX-License-Identifier: MIT
#include "platform/CException.h"

#include "platform/CObject.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Checks how the platform's exceptions look to a caller: thrown by pointer, identified by runtime
// class, and turned into message text or an OLE status. TestRecord is a minimal class set up with
// the serialization macros, which lets the last test create an object from nothing but its
// CRuntimeClass.
class TestRecord : public CObject
{
    DECLARE_SERIAL(TestRecord)
public:
    int m_iValue = 7;
};
IMPLEMENT_SERIAL(TestRecord, CObject, 1)
} // namespace

TEST(CExceptionTest, ThrownByPointerAndCaughtAcrossTheLibraryBoundary)
{
    // Thrown inside the platform library, caught here through the base class.
    try
    {
        AfxThrowFileException(CFileException::accessDenied, 13, "/tmp/x.isdoc");
    }
    catch (CException* e)
    {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        EXPECT_FALSE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
        auto* file = dynamic_cast<CFileException*>(e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->m_cause, CFileException::accessDenied);
        EXPECT_EQ(file->m_lOsError, 13);
        EXPECT_EQ(file->m_strFileName, "/tmp/x.isdoc");
        EXPECT_NE(e->GetErrorText().Find("/tmp/x.isdoc"), -1);
        // The handler owns the caught pointer and must release it with Delete.
        e->Delete();
    }
}

TEST(CExceptionTest, ErrorMessageIsCutAndTerminated)
{
    CInvalidArgException e;
    char buffer[8];
    std::memset(buffer, 'z', sizeof(buffer));
    UINT help = 99;
    // Eight bytes hold seven characters and the terminator. The 'z' fill shows that the terminator
    // is really written, and 99 that the help context is reset.
    EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof(buffer), &help));
    EXPECT_STREQ(buffer, "An inva");
    EXPECT_EQ(help, 0u);
    // The base class has no message: the call fails, yet still empties the buffer.
    EXPECT_FALSE(CException().GetErrorMessage(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "");
}

TEST(CExceptionTest, OleStatusOfAnyException)
{
    COleException ole(DISP_E_OVERFLOW);
    CMemoryException memory;
    CInvalidArgException invalid;
    CArchiveException archive(CArchiveException::endOfFile);
    EXPECT_EQ(COleException::Process(&ole), DISP_E_OVERFLOW);
    EXPECT_EQ(COleException::Process(&memory), E_OUTOFMEMORY);
    EXPECT_EQ(COleException::Process(&invalid), E_INVALIDARG);
    // An exception with no status of its own falls back to E_UNEXPECTED.
    EXPECT_EQ(COleException::Process(&archive), E_UNEXPECTED);
}

TEST(CExceptionTest, RuntimeClassCreatesSerializableObjects)
{
    const CRuntimeClass* rc = RUNTIME_CLASS(TestRecord);
    EXPECT_STREQ(rc->m_lpszClassName, "TestRecord");
    EXPECT_TRUE(rc->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    CObject* created = rc->CreateObject();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsSerializable());
    EXPECT_EQ(static_cast<TestRecord*>(created)->m_iValue, 7);
    delete created;
    // A class without support for dynamic creation yields null instead of an object.
    EXPECT_EQ(RUNTIME_CLASS(CFileException)->CreateObject(), nullptr);
}

// SPDX-License-Identifier: MIT
#include "xml/CsGenericXmlException.h"

#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>

// Pins the numeric codes and messages that the XML exception types carry through construction,
// copy, move and a throw by pointer. One test follows a single object from the throw to Delete
// through a handler for the root type, and another covers the schema validation type, which adds a
// line number. Expected codes are written as plain numbers, so renumbering a constant fails here
// even when the code still compiles.
TEST(CsGenericXmlExceptionTest, SubclassesKeepOrFixTheirCodes)
{
    CsXmlValidationException validation(XmlExceptionCodes::BAD_XSD_SCHEMA_CONTENT, "XSD Schema");
    EXPECT_EQ(115, validation.m_iErrorCode);
    EXPECT_STREQ("XSD Schema", validation.m_strMessage.GetString());

    CsXmlArgumentNullException argumentNull("node");
    EXPECT_EQ(102, argumentNull.GetErrorCode());

    CsXmlUnsupportedOperationException unsupported(XmlExceptionCodes::APPEND_CHILD,
                                                   "Attributes cannot have child elements.");
    CsXmlUnsupportedOperationException copied(unsupported);
    EXPECT_EQ(101, copied.m_iErrorCode);
    EXPECT_STREQ("Attributes cannot have child elements.", copied.GetMessage().GetString());

    // The source is read again after the move on purpose: it must still hold 101 and its message,
    // so a move has to behave like a copy.
    CsXmlUnsupportedOperationException moved(std::move(unsupported));
    EXPECT_EQ(101, moved.m_iErrorCode);
    EXPECT_EQ(101, unsupported.m_iErrorCode);
    EXPECT_STREQ("Attributes cannot have child elements.", unsupported.GetMessage().GetString());
}

TEST(CsGenericXmlExceptionTest, CaughtByPointerAsTheRoot)
{
    int code = 0;
    CString message;
    try
    {
        throw new CsXmlUnsupportedOperationException(XmlExceptionCodes::CANNOT_SET_VALUE,
                                                     "Cannot set value to complex types.");
    }
    catch (CsGenericXmlException* e)
    {
        // Code and message are copied out first, because Delete ends the object's life and the
        // checks on them run after the handler.
        code = e->m_iErrorCode;
        message = e->m_strMessage;
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CsXmlUnsupportedOperationException)));
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
        EXPECT_TRUE(e->m_bAutoDelete);
        e->Delete();
    }
    EXPECT_EQ(103, code);
    EXPECT_STREQ("Cannot set value to complex types.", message.GetString());
}

TEST(CsXmlSchemaValidationExceptionTest, ConstructorsAndCopies)
{
    CsXmlSchemaValidationException empty;
    EXPECT_EQ(105, empty.m_iErrorCode);
    EXPECT_EQ(-1, empty.m_iLineNumber);
    EXPECT_EQ(0, empty.m_strMessage.GetLength());

    CsXmlSchemaValidationException error(12, "Element 'ID': missing.");
    EXPECT_EQ(105, error.m_iErrorCode);
    EXPECT_EQ(12, error.GetLineNumber());

    // A record whose code differs from 105: copies take the source's code, not the one they start with.
    CsXmlSchemaValidationException odd(7, "odd");
    odd.m_iErrorCode = XmlExceptionCodes::GENERIC_ERROR;
    CsXmlSchemaValidationException copy(odd);
    EXPECT_EQ(100, copy.m_iErrorCode);
    EXPECT_EQ(7, copy.m_iLineNumber);
    EXPECT_STREQ("odd", copy.m_strMessage.GetString());

    // Starts out with 105 and -1 like any default object; the assignment must replace both, giving
    // 100 and 7.
    CsXmlSchemaValidationException assigned;
    assigned = odd;
    EXPECT_EQ(100, assigned.m_iErrorCode);
    EXPECT_EQ(7, assigned.m_iLineNumber);
    EXPECT_STREQ("odd", assigned.m_strMessage.GetString());
}

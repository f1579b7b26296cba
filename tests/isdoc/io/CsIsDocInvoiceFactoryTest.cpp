// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceFactory.h"

#include "IoTestSupport.h"
#include "isdoc/io/CsIDDeliveryRefExFiller.h"
#include "isdoc/io/CsIDDeliveryRefExV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceFiller.h"
#include "isdoc/io/CsIDOrderReferenceV601Filler.h"
#include "isdoc/io/CsIDSupplementFiller.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceV521Factory.h"
#include "isdoc/io/CsIsDocInvoiceV522Factory.h"
#include "isdoc/io/CsIsDocInvoiceV523Factory.h"
#include "isdoc/io/CsIsDocInvoiceV52Factory.h"
#include "isdoc/io/CsIsDocInvoiceV531Factory.h"
#include "isdoc/io/CsIsDocInvoiceV53Factory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsIsDocInvoiceV602Factory.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

namespace
{
// Asks the recogniser for the factory of an invoice of type 1 in the given version. The result
// holds null when the version is not supported, so a caller must check it before use unless the
// version is known to be one of the supported ones.
CsIsDocFillFactoryPtr FactoryOf(const char* version)
{
    IsDocDocumentDetail detail;
    detail.m_iDocumentKind = IsDocDocumentTypes::Invoice;
    detail.m_iDocumentType = 1;
    detail.m_Version = CsISDOCVersion(CString(version));
    return CsIsDocDocumentRecognitier::GetDocumentFactory(detail);
}

// Gives the class the filler really has, not its declared base: typeid looks at the object only
// when it is applied to a reference to a polymorphic type. The filler must not be null, as it is
// dereferenced here.
std::type_index TypeOf(const CsIsDocFillerPtr& filler)
{
    const auto& object = *filler.Ptr();
    return std::type_index(typeid(object));
}

// A factory of 5.1 without a schema of its own, or with a schema that does not parse.
class SchemaFaultFactory : public CsIsDocInvoiceFactory
{
public:
    SchemaFaultFactory(CString schema) : CsIsDocInvoiceFactory(CsISDOCVersion()), m_strSchema(schema) {}
    // Validation takes its schema from this virtual method, so overriding it is enough to put a
    // faulty schema in front of an otherwise ordinary 5.1 document.
    CString GetCurrentValidationSchema() override { return m_strSchema; }

private:
    CString m_strSchema;
};

// The package as the loading road has it before its factory takes over: recognised, with the parsed document.
bool RecognizedAndParsed(const std::string& path, ISDOCRecognizedPackage& package)
{
    package.m_sSourcePath = CString(path);
    package.m_Detail = CsIsDocDocumentRecognitier::GetDocumentInfo(CString(path));
    package.m_Detail.m_pXmlDoc = CsXmlDocPtr(new CsXmlDoc(CString(path)));
    // True only when the version is supported and the XML was loaded; an unsupported one is not
    // even parsed. The detail is assigned as a whole before the document is put into it, because
    // the other order would overwrite the document pointer.
    return package.m_Detail.m_bSupported == 1 && package.m_Detail.m_pXmlDoc->Load() == 1;
}

// A 6.0.2 factory whose line filler fails, as a filler meeting a shape it cannot read would.
class FailingFillFactory : public CsIsDocInvoiceV602Factory
{
public:
    FailingFillFactory() : CsIsDocInvoiceV602Factory(CsISDOCVersion(6, 0, 2)) {}
    // Thrown as a pointer in the MFC manner, so whoever catches it owns it and has to call Delete.
    CsIsDocFillerPtr GetInvoiceLineFiller() override { throw new CNotSupportedException(); }
};
} // namespace

// Each version must be served by exactly its own class. Comparing type_index values does not
// accept a base or derived class, so a 5.2.1 document answered by the 5.2 factory would fail.
TEST(CsIsDocInvoiceFactoryTest, EachVersionGetsItsOwnFactoryAndSchema)
{
    const struct
    {
        const char* version;
        std::type_index type;
        int schema;
        const char* selection;
    } cases[] = {
        {"5.1", typeid(CsIsDocInvoiceFactory), 2003, IoTest::kNamespace5},
        {"5.2", typeid(CsIsDocInvoiceV52Factory), 2010, IoTest::kNamespace5},
        {"5.2.1", typeid(CsIsDocInvoiceV521Factory), 2013, IoTest::kNamespace5},
        {"5.2.2", typeid(CsIsDocInvoiceV522Factory), 2016, IoTest::kNamespace5},
        {"5.2.3", typeid(CsIsDocInvoiceV523Factory), 2017, IoTest::kNamespace5},
        {"5.3", typeid(CsIsDocInvoiceV53Factory), 2018, IoTest::kNamespace5},
        {"5.3.1", typeid(CsIsDocInvoiceV531Factory), 2019, IoTest::kNamespace5},
        {"6.0.1", typeid(CsIsDocInvoiceV601Factory), 2020, IoTest::kNamespace6},
        {"6.0.2", typeid(CsIsDocInvoiceV602Factory), 2021, IoTest::kNamespace6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        CsIsDocFillFactoryPtr factory = FactoryOf(c.version);
        ASSERT_NE(nullptr, factory.Ptr());
        const auto& object = *factory.Ptr();
        EXPECT_EQ(c.type, std::type_index(typeid(object)));
        CsIsDocInvoiceFactory* invoiceFactory = CsIsDocInvoiceFactory::FromFactory(factory);
        EXPECT_EQ(c.schema, invoiceFactory->GetValidatationSchemaIdentifier());
        EXPECT_FALSE(invoiceFactory->GetCurrentValidationSchema().IsEmpty());
        // The selection form is the document namespace with "xmlns:inv=" before it and no quotes,
        // so the two getters have to agree on the same namespace.
        EXPECT_EQ(CString("xmlns:inv=") + c.selection, invoiceFactory->GetSelectionNamespace());
        EXPECT_EQ(CString(c.selection), invoiceFactory->GetDocumentNamespace());
        EXPECT_EQ(CString(c.version), factory->GetDocumentVersion().ToString());
        EXPECT_EQ(TRUE, factory->IsSupportingDocType(1));
        EXPECT_EQ(FALSE, factory->IsSupportingDocType(2));
    }
    // A version has to match exactly: "6.0" is not taken as 6.0.1 nor "5.4" as 5.3.1, and text
    // that is no version does not fall back to a default factory.
    for (const char* unsupported : {"5.4", "6.0", "draft", "5.0.1"})
    {
        SCOPED_TRACE(unsupported);
        EXPECT_EQ(nullptr, FactoryOf(unsupported).Ptr());
    }
}

TEST(CsIsDocInvoiceFactoryTest, VersionsInheritTheFillersTheyDoNotChange)
{
    for (const char* version : {"5.1", "5.2", "5.3.1", "6.0.1", "6.0.2"})
    {
        SCOPED_TRACE(version);
        CsIsDocFillFactoryPtr factory = FactoryOf(version);
        // The change comes at 6.0.1: 5.3.1 gives false and must still return the older order and
        // delivery fillers, while 6.0.1 and 6.0.2 return the V601 ones. The supplement filler is
        // the same on both sides.
        const bool six = CsISDOCVersion(CString(version)) >= CsISDOCVersion(6, 0, 1);
        EXPECT_EQ(six ? std::type_index(typeid(CsIDOrderReferenceV601Filler))
                      : std::type_index(typeid(CsIDOrderReferenceFiller)),
                  TypeOf(factory->GetOrderReferenceFiller()));
        EXPECT_EQ(six ? std::type_index(typeid(CsIDDeliveryRefExV601Filler))
                      : std::type_index(typeid(CsIDDeliveryRefExFiller)),
                  TypeOf(factory->GetDeliveryReferenceExFiller()));
        EXPECT_EQ(std::type_index(typeid(CsIDSupplementFiller)), TypeOf(factory->GetSupplementFiller()));
    }
}

// The document itself is a good 5.1 invoice, so only the schema can be at fault. Without a usable
// schema the document must be refused, as letting it through would look the same as a successful
// check.
TEST(CsIsDocInvoiceFactoryTest, AMissingOrBrokenSchemaIsAnErrorNotAPass)
{
    IoTest::ScratchFolder folder;
    const std::string path = folder.Write("doc.isdoc", IoTest::MinimalInvoice("5.1"));
    for (const char* schema : {"", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><broken/></xs:schema>"})
    {
        SCOPED_TRACE(schema);
        ISDOCRecognizedPackage package;
        ASSERT_TRUE(RecognizedAndParsed(path, package));
        CsIsDocFillFactoryPtr holder(new SchemaFaultFactory(schema));
        EXPECT_EQ(nullptr, CsIsDocInvoiceFactory::FromFactory(holder)->GetDocument(package).Ptr());
        ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
        // The error lies in the schema and not in the document, so there is no line to point at
        // and -1 stands in its place.
        EXPECT_EQ(-1, package.m_SchemaErrors[0].GetLineNumber());
    }
}

// The schema check runs beside the fill: its errors decide, and a fill that fails on a document the check refuses
// is not what the caller sees; on a document the check accepts the fill's failure comes through.
TEST(CsIsDocInvoiceFactoryTest, SchemaErrorsWinOverAFailingFill)
{
    IoTest::ScratchFolder folder;
    struct Case
    {
        std::string text;
        bool valid;
    };
    // Both documents meet the same failing filler, so the schema result alone decides which of the
    // two errors the caller sees.
    for (const Case& sample : {Case{IoTest::MinimalInvoice("6.0.2"), true},
                               Case{IoTest::InvoiceWithForbiddenElement("6.0.2"), false}})
    {
        SCOPED_TRACE(sample.valid);
        const std::string path = folder.Write("doc.isdoc", sample.text);
        ISDOCRecognizedPackage package;
        ASSERT_TRUE(RecognizedAndParsed(path, package));
        CsIsDocFillFactoryPtr holder(new FailingFillFactory());
        CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(holder);
        if (sample.valid)
        {
            CException* thrown = nullptr;
            try
            {
                factory->GetDocument(package);
            }
            catch (CException* e)
            {
                thrown = e;
            }
            // Also covers a fill that did not throw: thrown is then still null, and dynamic_cast
            // of a null pointer gives null.
            ASSERT_NE(nullptr, dynamic_cast<CNotSupportedException*>(thrown));
            thrown->Delete();
            EXPECT_EQ(0, package.m_SchemaErrors.GetCount());
        }
        else
        {
            EXPECT_EQ(nullptr, factory->GetDocument(package).Ptr());
            ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
            // The forbidden element stands on the line after the ID, and the error must point
            // there.
            EXPECT_EQ(IoTest::kIdLine + 1, package.m_SchemaErrors[0].GetLineNumber());
            // The road that throws reports the schema's first error, not the fill's.
            try
            {
                // This overload takes a path and throws, where the one taking a package returns
                // null and leaves the errors in the package.
                factory->GetDocument(CString(path));
                ADD_FAILURE() << "no exception";
            }
            catch (CException* e)
            {
                auto* schemaError = dynamic_cast<CsXmlSchemaValidationException*>(e);
                EXPECT_NE(nullptr, schemaError);
                if (schemaError != nullptr)
                {
                    EXPECT_EQ(IoTest::kIdLine + 1, schemaError->GetLineNumber());
                }
                // Comes last because schemaError points to the same object and must not be used
                // once it is deleted.
                e->Delete();
            }
        }
    }
}

TEST(CsIsDocInvoiceFactoryTest, WithoutCurrentSourceThereIsNothingToTransformOrReport)
{
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV602Factory(CsISDOCVersion(6, 0, 2)));
    CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(holder);
    // The cast gives the smart pointer a typed null, so the factory is left with no current
    // document at all.
    factory->SetCurrentSource(CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr)));
    EXPECT_TRUE(factory->TransformDocument("/nonexistent.xsl", 1).IsEmpty());
    EXPECT_EQ(0, factory->GetLastValidationExceptions().GetCount());
    EXPECT_EQ(CsSignatureValidationResult::Error, factory->AuthenticateCurrentDocument());
    EXPECT_EQ(0, factory->GetSignatureCertInfo().IsLoaded());
    // A file that does not exist gives a null document and no exception, unlike a document that
    // fails the schema check on this same overload.
    EXPECT_EQ(nullptr, factory->GetDocument(CString("/nonexistent.isdoc")).Ptr());
}

// SPDX-License-Identifier: MIT
#include "isdoc/io/ISDOCRecognizedPackage.h"

#include "isdoc/io/CsPackageFile.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"

// Resets and copies the result of loading one file. Construction, copying and assignment all pass
// through Init, so the plain int and bool members are set before use; a new member needs a line in
// both Init and Copy.
ISDOCRecognizedPackage::ISDOCRecognizedPackage()
{
    Init();
}

ISDOCRecognizedPackage::ISDOCRecognizedPackage(ISDOCRecognizedPackage& other)
{
    Copy(other);
}

ISDOCRecognizedPackage::ISDOCRecognizedPackage(const ISDOCRecognizedPackage& other)
{
    Copy(other);
}

ISDOCRecognizedPackage& ISDOCRecognizedPackage::operator=(const ISDOCRecognizedPackage& other)
{
    // Copy begins with Init, so copying an object onto itself would wipe the values it is about to
    // read.
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

ISDOCRecognizedPackage::~ISDOCRecognizedPackage() = default;

void ISDOCRecognizedPackage::Init()
{
    m_Detail.Init();
    m_bComplete = 0;
    m_pDocument = CsIsDocDocumentPtr();
    m_pFactory = CsIsDocFillFactoryPtr();
    m_sSourcePath.Empty();
    m_SchemaErrors.RemoveAll();
    m_iFurtherSchemaErrors = 0;
    m_bSchemaErrorsStopped = false;
    // Gives up this object's share only; the package file lives on while another copy holds it.
    m_pPackageFile.reset();
}

void ISDOCRecognizedPackage::Copy(const ISDOCRecognizedPackage& other)
{
    Init();
    m_Detail = other.m_Detail;
    m_bComplete = other.m_bComplete;
    m_pDocument = other.m_pDocument;
    m_pFactory = other.m_pFactory;
    m_sSourcePath = other.m_sSourcePath;
    m_SchemaErrors = other.m_SchemaErrors;
    m_iFurtherSchemaErrors = other.m_iFurtherSchemaErrors;
    m_bSchemaErrorsStopped = other.m_bSchemaErrorsStopped;
    m_pPackageFile = other.m_pPackageFile;
}

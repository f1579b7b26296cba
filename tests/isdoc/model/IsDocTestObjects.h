// SPDX-License-Identifier: MIT
#pragma once

#include "IsDocTestFactory.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocHandles.h"

#include <set>

// The model keeps parent links, owner documents and attach rules protected. Tests read them through member
// pointers taken inside a derived class, which the language allows for any object of the base.
struct IsDocProbe : CsIsDocBase
{
    static auto ParentLink() { return &IsDocProbe::GetParent; }
    static auto OwnerDocument() { return &IsDocProbe::GetOwnerDocument; }
    static auto AttachRule() { return &IsDocProbe::IsAssignableTo; }
};

inline CsIsDocBase* ParentOf(CsIsDocBase* object)
{
    return (object->*IsDocProbe::ParentLink())();
}

inline CsIsDocDocumentBase* OwnerDocumentOf(CsIsDocBase* object)
{
    return (object->*IsDocProbe::OwnerDocument())();
}

inline int AcceptsParent(CsIsDocBase* object, CsIsDocBase* parent)
{
    return (object->*IsDocProbe::AttachRule())(parent);
}

// The simplest document: the top of a parent chain, answering for its factory and owner document like
// every document. Loading from a file is not its business.
class TestRoot : public CsIsDocDocumentBase
{
public:
    CsIsDocFillerPtr GetInstanceFiller() override
    {
        return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetInvoiceFiller);
    }
    int GetFragmentType() override { return IsDocTypes::Invoice; }

protected:
    int IsAssignableTo(CsIsDocBase*) override { return 0; }
    int LoadDocumentInternal(CString, int) override { return 0; }
};

class TestPart;
class TestPartPtr : public CsIsDocValuePtr<TestPart, TestPartPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

// A value class whose kind and attach rule a test chooses. It counts its live objects, holds one optional
// child part and one text, and takes its filler from the factory's amount getter.
class TestPart : public CsIsDocBase
{
public:
    static inline int s_iLive = 0;

    int m_iType = IsDocTypes::Amount;
    // Empty: any parent, none included. Otherwise only parents of these kinds.
    std::set<int> m_setParents;
    CString m_strValue;
    TestPartPtr m_hChild{nullptr};

    TestPart() { ++s_iLive; }
    TestPart(const TestPart& other)
        : CsIsDocBase(other), m_iType(other.m_iType), m_setParents(other.m_setParents), m_strValue(other.m_strValue),
          m_hChild(other.m_hChild.Clone())
    {
        ++s_iLive;
        SetParent(m_hChild);
    }
    ~TestPart() override { --s_iLive; }

    void SetValue(CString value)
    {
        SetDirty();
        m_strValue = value;
    }
    void SetChild(TestPartPtr child) { SetChildPart(m_hChild, child); }

    CsIsDocFillerPtr GetInstanceFiller() override
    {
        return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetAmountFiller);
    }
    int GetFragmentType() override { return m_iType; }

protected:
    int IsAssignableTo(CsIsDocBase* parent) override
    {
        if (m_setParents.empty())
        {
            return 1;
        }
        return parent && m_setParents.count(parent->GetFragmentType()) ? 1 : 0;
    }
};

// A named list of test parts and its handle, built like the model's own lists.
class TestParts : public CsIsDocCollection<TestPartPtr>
{
public:
    TestParts() = default;
    TestParts(const TestParts& other) = default;
    ~TestParts() override = default;
};

class TestPartsPtr : public CsIsDocListPtr<TestParts>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

// A root with a test factory of its own, the usual top of a tree in these tests.
struct TestTree
{
    TestFillFactory* pFactory = new TestFillFactory;
    CsIsDocFillFactoryPtr hFactory{pFactory};
    SmartPtr<TestRoot> hRoot{new TestRoot};

    TestTree() { hRoot->SetFillerFactory(hFactory); }
    TestFillLog& Log() { return pFactory->m_log; }
};

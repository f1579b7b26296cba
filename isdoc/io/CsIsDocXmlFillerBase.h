// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsNullable.h"
#include "common/Decimal.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNodePtr.h"

#include <utility>
#include <vector>

// Base of every filler that moves a model object to and from its ISDOC element. It carries the XML document
// the filler works on (the factory's current source when the filler was made), the current element, and the
// options the amount filler reads (target name and currency order), and implements the model's read and
// write dispatch over them: the current node when the parent set one, else the element SelectElement finds,
// else (writing) the one CreateElement makes. Every selection starts at the document's root element or at the
// node the parent filler gave, so that nothing inside "Extensions" (of the header or of a line) or inside a
// nested "Invoice" (a wrapped copy) is ever read.
//
// XPath templates put "%1" before every element name ("/%1Invoice/%1UUID"); FormatXPath replaces it by the
// factory's namespace alias and a colon ("inv:" while reading) or by nothing (while writing, when elements
// are created without a namespace). Values are written in the fixed forms of the ISDOC format: dates by
// their pattern (every filler passes "yyyy-MM-dd"), numbers with "." and no grouping, never in the process
// locale.
class FAKTURON_API CsIsDocXmlFillerBase : public CsIsDocFillerBase
{
public:
    // document is the XML the filler reads or writes; factory may be null (every dispatch then succeeds
    // without touching XML) and must outlive the filler.
    CsIsDocXmlFillerBase(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
    ~CsIsDocXmlFillerBase() override;

    // The element of this filler's kind made for writing, or a null node (the base: the parent always
    // hands the element over).
    virtual CsXmlNodePtr CreateElement();
    // Reads object from node. Concrete fillers catch the XML layer's exceptions, delete them and return 0.
    virtual int Fill(CsIsDocBase* object, CsXmlNodePtr node) = 0;
    // Writes object into node (its own element, or the parent element its element is appended to).
    virtual int Save(CsIsDocBase* object, CsXmlNodePtr node) = 0;
    virtual CsXmlDocPtr GetXmlDoc();
    // The element of this filler's kind found in the document, or a null node (the base).
    virtual CsXmlNodePtr SelectElement();
    // The factory's selection alias ("inv" while reading, "" while writing); "" without a factory.
    virtual CString GetNamespaceAlias();
    // The template with every "%1" replaced by "alias:" (or by nothing for an empty alias).
    virtual CString FormatXPath(CString xpathTemplate);

    // Appends a child element with the value under parent and returns it, or returns a null node and writes
    // nothing: for a null parent, and unless force is set, for a Decimal whose status is not valid, a date
    // that is not valid or lies within half a second of the zero date (30 December 1899), an empty text, and
    // a null or unfilled object (AppendElement makes an empty element for the object's filler to fill).
    virtual CsXmlNodePtr AppendDecimalElement(CsXmlNodePtr parent, CString name, Decimal value, int force);
    virtual CsXmlNodePtr AppendDateElement(CsXmlNodePtr parent, CString name, COleDateTime value, CString format,
                                           int force);
    virtual CsXmlNodePtr AppendTextElement(CsXmlNodePtr parent, CString name, CString value, int force);
    virtual CsXmlNodePtr AppendElement(CsXmlNodePtr parent, CsIsDocBase* object, CString name, int force);

    // Validation paths: the element name of this filler ("" in the base), the separator ("/"), the path
    // of this filler's element below path, and of a child below that.
    virtual CString GetElementName();
    virtual CString GetPathSeparator();
    virtual CString GetChildPath(CString path, CString child);
    virtual CString GetElementPath(CString path);

    virtual void SetCurrentNode(CsXmlNodePtr node);
    virtual void SetTargetName(CString name);
    virtual void SetCurrencyOrder(int order);
    virtual int GetCurrencyOrder();

    CsXmlNodePtr GetCurrentNode();
    CString GetTargetName();
    // The version of the factory; 5.1.0 without a factory.
    CsISDOCVersion GetDocumentVersion();

    // Reads child through a new filler of its kind with node as that filler's current node; with a null
    // node the child's filler selects its own element, and a filler without one reads nothing. 0 when the
    // child is null or has no filler factory, else the child's load result.
    int LoadChild(CsIsDocBase* child, CsXmlNodePtr node);
    // As LoadChild, through filler; an empty filler is first given a new filler of the child's kind, so that
    // a filler that reads one kind of child for thousands of elements makes one filler for all of them.
    int LoadChild(CsIsDocFillerPtr& filler, CsIsDocBase* child, CsXmlNodePtr node);
    // Writes child through a new filler of its kind into node, as LoadChild (a null node: the filler's own
    // selected or created element, else nothing is written).
    int WriteChild(CsIsDocBase* child, CsXmlNodePtr node);

    // The XML filler behind a model filler handle, or null when it holds none (an empty handle).
    static CsIsDocXmlFillerBase* FromFiller(const CsIsDocFillerPtr& filler);

    // A number read by XPath as an optional value: a missing element, an element without value and a nil
    // element give a Decimal whose status is null, a text that is no number an invalid one, so that none of
    // them is taken for, or written back as, 0.
    static Decimal OptionalDecimal(const CsNullable<Decimal>& read);

protected:
    // Creates the element name with the value under parent, whatever the value: the "direct" writing of
    // values that are always written. A null parent writes nothing and gives a null node.
    CsXmlNodePtr AppendValueElement(CsXmlNodePtr parent, CString name, CString value);
    CsXmlNodePtr AppendValueElement(CsXmlNodePtr parent, CString name, long value);
    CsXmlNodePtr AppendValueElement(CsXmlNodePtr parent, CString name, Decimal value);
    CsXmlNodePtr AppendValueElement(CsXmlNodePtr parent, CString name, COleDateTime value, CString format);
    // An empty element name under parent.
    CsXmlNodePtr AppendEmptyElement(CsXmlNodePtr parent, CString name);
    // Sets the attribute name on element; nothing for a null element.
    void AppendAttribute(CsXmlNodePtr element, CString name, CString value);
    void AppendAttribute(CsXmlNodePtr element, CString name, long value);

    // Runs body and gives its result; an XML-layer exception is deleted and gives 0, so that a damaged
    // fragment leaves its parent and the rest of the document readable. Other exceptions pass.
    template <class Body> int CatchXmlErrors(Body&& body)
    {
        try
        {
            return std::forward<Body>(body)();
        }
        catch (CsGenericXmlException* e)
        {
            DeleteXmlException(e);
            return 0;
        }
    }

    // FormatXPath of a template with static storage (a string literal), formatted once per filler and
    // namespace alias and then found by the template's address.
    const CString& FormatXPathOnce(const char* xpathTemplate);

    // Dispatch hooks of the model's filler.
    int HasCurrentNode() override;
    void SelectCurrentNode() override;
    void CreateCurrentNode() override;
    int FillFromCurrentNode(CsIsDocBase* object) override;
    int SaveToCurrentNode(CsIsDocBase* object) override;

private:
    static void DeleteXmlException(CsGenericXmlException* e);

    CsXmlDocPtr m_pDocument;
    CsXmlNodePtr m_pCurrentNode;
    CString m_strTargetName;
    int m_iCurrencyOrder = 0;
    CString m_strFormattedAlias;
    std::vector<std::pair<const char*, CString>> m_lstFormatted;
};

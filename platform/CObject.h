// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

// Gives classes a run-time identity independent of C++ RTTI. Each class declares a static
// CRuntimeClass through a DECLARE_ macro and defines it with the matching IMPLEMENT_ macro, which
// links it to the record of its base. The overridden GetRuntimeClass leads from an object to its
// record, and from there IsKindOf, IsSerializable and Dump get their answers.
class CArchive;
class CObject;

// Run-time class record: name, size, schema and base class of a class derived from CObject.
// Records are static objects; their addresses identify the classes.
struct PLATFORM_API CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // 0xFFFF stands for "not serializable", so it cannot serve as a real schema number.
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    // Null only at the root; IsDerivedFrom relies on that to stop.
    const CRuntimeClass* m_pBaseClass;

    // Null when the class was not declared creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

// Diagnostic sink of Dump. The platform writes it to standard error.
class PLATFORM_API CDumpContext
{
public:
    CDumpContext& operator<<(LPCSTR text);
    CDumpContext& operator<<(int value);
};

// Root of the framework's class family: run-time class, serialization and the diagnostic hooks.
class PLATFORM_API CObject
{
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Virtual, so that deleting through a CObject pointer, such as one returned by CreateObject,
    // runs the derived destructor.
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    // Named the way the macros name their records, so RUNTIME_CLASS(CObject) works as a base
    // although CObject uses no DECLARE_ macro.
    static const CRuntimeClass classCObject;

protected:
    // Protected, so a plain CObject cannot be created on its own; copying is left to derived
    // classes.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the name onto "class": RUNTIME_CLASS(CFile) becomes &CFile::classCFile. The argument must
// be a plain, unqualified class name.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members that follow need their own access specifier if they are
// to be private or protected.
#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

// A class that uses this needs IMPLEMENT_DYNCREATE or IMPLEMENT_SERIAL; IMPLEMENT_DYNAMIC would
// leave CreateObject undefined.
#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

// The declarations are the same as for DECLARE_DYNCREATE; the schema comes in with
// IMPLEMENT_SERIAL.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// Shared body of the IMPLEMENT_ macros. The record takes just the address of the base's record, so
// the base's need not be initialised first. Naming the wrong base compiles but breaks the chain
// that IsKindOf follows.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, schema, pfnNew)                                           \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class class_name)),      \
                                                         schema, pfnNew, RUNTIME_CLASS(base_class_name)};              \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor. The caller of CreateObject owns the new object.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Differs from IMPLEMENT_DYNCREATE in the schema alone: any wSchema other than 0xFFFF makes
// IsSerializable return TRUE.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                                         \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, class_name::CreateObject)

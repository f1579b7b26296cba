// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"

// Handle over a CsCountRefBase object. A handle that holds an object owns exactly one reference:
// a raw pointer given to the constructor or to operator= is adopted with AddRef (so a fresh object
// with count 0 ends at 1), and the destructor releases it. operator-> and operator* do not test
// for an empty handle; callers test Ptr() first where one can occur.
template <class T> class SmartPtr
{
public:
    SmartPtr() = default;
    // Lets a handle be written as a literal 0; any value gives an empty handle.
    SmartPtr(int) {}
    SmartPtr(T* p) : m_p(p)
    {
        if (m_p)
        {
            m_p->AddRef();
        }
    }
    SmartPtr(const SmartPtr& other) : SmartPtr(other.m_p) {}
    ~SmartPtr()
    {
        if (m_p)
        {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }

    // The new reference is taken before the old one is released, so assigning a handle to itself
    // or to another handle of the same object never deletes it.
    SmartPtr& operator=(const SmartPtr& other) { return *this = other.m_p; }
    SmartPtr& operator=(T* p)
    {
        if (p)
        {
            p->AddRef();
        }
        T* old = m_p;
        m_p = p;
        if (old)
        {
            old->Release();
        }
        return *this;
    }

    T* Ptr() const { return m_p; }
    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }

protected:
    T* m_p = nullptr;
};

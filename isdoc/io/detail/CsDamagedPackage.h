// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsPackageFile.h"
#include "platform/CException.h"

namespace detail
{
// Runs work, in which a load reads a package's document before the package's data are all checked. What work
// throws is dropped when the package then proves damaged (the load refuses it as a whole, for the reason its open
// gives, whatever its document did) and thrown on otherwise. Without a package nothing is dropped.
template <typename Work> void RunRefusingDamagedPackage(const CsPackageFile* file, const Work& work)
{
    const auto damaged = [file] { return file != nullptr && !file->CheckData(); };
    try
    {
        work();
    }
    catch (CException* e)
    {
        if (!damaged())
        {
            throw;
        }
        e->Delete();
    }
    catch (...)
    {
        if (!damaged())
        {
            throw;
        }
    }
}

// Whether a load may report the package's document: the package opened and every entry's data were read through.
inline bool IsPackageSound(const CsPackageFile& file)
{
    return file.GetOpenRefusal() == CsPackageExtractor::prNone && !file.IsDataCheckPending();
}
} // namespace detail

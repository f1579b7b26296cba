// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"

class CsArchive;

// An object that stores and loads itself as named values of a settings archive (CsArchive); the same
// Serialize runs in both directions.
class COMMON_API IQvnArchivable
{
public:
    virtual ~IQvnArchivable() = default;
    virtual void Serialize(CsArchive& archive) = 0;
};

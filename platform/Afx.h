// SPDX-License-Identifier: MIT
#pragma once

// The whole platform layer in one include.
#include "platform/Bstr.h"
#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/CMap.h"
#include "platform/CObject.h"
#include "platform/COleCurrency.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/CodePage.h"
#include "platform/OleDecimal.h"
#include "platform/PlatformExport.h"
#include "platform/StringTable.h"
#include "platform/WinError.h"
#include "platform/WinTypes.h"

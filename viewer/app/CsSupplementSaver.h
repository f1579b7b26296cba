// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <functional>

// Writes attachments into folders the user chose. An attachment's name comes from the document, so only its leaf
// name is used (SupplementFileName), the result must lie directly inside the chosen folder, and an existing file is
// never replaced unless the user said so: saving all makes a free name ("name(2).ext") instead. The bytes go to a
// temporary file beside the target that is renamed (or linked, when nothing may be replaced) over it, so a failure
// leaves no truncated file.
class CsSupplementSaver
{
public:
    // Writes the attachment at index to target; replace tells whether an existing file may be replaced.
    using Extractor = std::function<BOOL(int index, const CString& target, BOOL replace)>;

    struct Item
    {
        int m_iIndex = -1;
        // The attachment's name in the document.
        CString m_strName;
    };

    struct Result
    {
        // The paths written, in list order.
        CsList<CString> m_lstSaved;
        // The document names of the attachments that could not be saved.
        CsList<CString> m_lstFailed;
    };

    // folder/leaf when the leaf is a usable name and the result lies directly inside the folder (symbolic links
    // resolved); empty otherwise.
    static CString TargetInFolder(const CString& folder, const CString& leaf);
    // TRUE when the path's folder is the folder itself once symbolic links are resolved.
    static BOOL LiesDirectlyIn(const CString& path, const CString& folder);
    // The chosen path of a save dialog, with the extension of the attachment's file name (SupplementFileName)
    // appended when the chosen name has none.
    static CString CompleteTarget(const CString& chosen, const CString& supplementName);

    // Every item into the folder under its leaf name; a name that is taken gets the first free "(n)" form.
    static Result SaveAll(const CString& folder, const CsList<Item>& items, const Extractor& extract);
};

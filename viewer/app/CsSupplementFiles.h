// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDSupplement.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// The kind of document pane that shows a file, by its extension in any letter case: "gif", "jpg", "jpeg", "jpe",
// "bmp", "png", "tif", "tiff" the image pane (3); "isdoc", "isdocx" the invoice pane (4); "htm", "html" the web pane
// (1); anything else, PDF too (the embedded browser has no PDF viewer), the unsupported-attachment pane (5).
int ViewKindForFile(const CString& path);

// The name of an attachment as the document tree shows it: the last component of its name in the document, "/" and
// "\" both counting as separators, each bidirectional formatting character replaced by U+FFFD. Empty when that is no
// usable file name: empty, "." or "..", or holding a control character.
CString SupplementLeafName(const CString& documentName);
// The name an attachment is offered and saved under: the same last component, empty where SupplementLeafName is,
// with every character that draws nothing written as "_" (CsVisibleText::NameForFile), as the attachments folder's
// names are, and its characters composed (NFC).
CString SupplementFileName(const CString& documentName);

// An HTML attachment as the embedded browser shows it: a Content-Security-Policy line in front of the content (after
// a byte order mark and a document type line) forbids scripts and every load from outside the page; policies only
// add restrictions, so the page cannot lift it.
std::string QuietHtml(std::string_view html);

// Whether an attachment copy may be handed to the desktop's opener.
class CsSupplementLaunchPolicy
{
public:
    enum Decision
    {
        // A common document type whose content agrees with its extension: opened without asking.
        Allow = 0,
        // Any other file: opened only when the user confirms it by name.
        Confirm = 1,
        // Programs, scripts and desktop entries, by name or by content: never opened from a document.
        Refuse = 2
    };

    // The decision for a file named name whose first bytes are head (a few kilobytes are enough).
    static Decision Decide(const CString& name, std::string_view head);
    // The same for a file on disk; Refuse when it cannot be read.
    static Decision DecideForFile(const CString& path, const CString& name);
};

// What every route that opens or saves an attachment (the menus, the icon, the document tree, save as, save all) does
// before it writes the attachment anywhere, by what checking it in its package found.
class CsSupplementUsePolicy
{
public:
    enum Decision
    {
        // The digest matched: used without asking.
        Use = 0,
        // Changed (digest mismatch) or unverifiable (a digest method that cannot be checked): used only after the
        // user answers Yes to a question whose default is No.
        Ask = 1,
        // Over the size limit, unreadable or missing: never extracted, so there is nothing to ask about; the reason
        // is told.
        Refuse = 2
    };

    static Decision Decide(CsIDSupplement::CheckState state);
};

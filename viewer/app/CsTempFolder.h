// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <string_view>

// The program's private temporary folder: made once per process with mkdtemp (mode 0700) under $TMPDIR or /tmp and
// removed with everything in it when the process ends. Pages and attachment copies are created in it exclusively
// (mkstemps, mode 0600), never under a name chosen first and opened later. The folder holds an owner record (the
// file "owner", with the process id) that the process keeps locked (flock) while it lives, so that a later run can
// tell a folder left behind by a process that is gone from a live instance's folder.
class CsTempFolder
{
public:
    // The folder, made on first use; empty when it cannot be made.
    static CString GetPath();
    // Creates a new file with the extension (without the dot) and writes the bytes into it. Returns the file's path,
    // or an empty text (and no file left behind) when it could not be created or written in full.
    static CString WriteNewFile(const CString& extension, std::string_view content);
    // TRUE for a path inside the folder (by its components, ".." resolved), without looking at the file. Makes no
    // folder: while there is none, nothing is held.
    static BOOL Holds(const CString& path);
    // Deletes a file this folder holds; paths outside it are left alone.
    static void DeleteFile(const CString& path);
    // Removes the folder now (also done at exit); the next use makes a new one.
    static void Remove();
    // Removes the private folders of this program and user under $TMPDIR or /tmp whose owner record nobody holds
    // locked any more: their process ended without removing them. A live instance's folder, a folder without an
    // owner record (one whose owner has not locked it yet), another user's folder and anything that is not a real
    // folder are left alone. Returns how many were removed.
    static int RemoveLeftovers();
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// Writes a file so that a failure never leaves the target truncated: the bytes go to a new file in the
// target's folder, which replaces the target by rename only once everything was written and flushed.
// Without Commit the temporary file is removed.
class CsReplaceFile
{
public:
    explicit CsReplaceFile(std::string target);
    ~CsReplaceFile();
    CsReplaceFile(const CsReplaceFile&) = delete;
    CsReplaceFile& operator=(const CsReplaceFile&) = delete;

    // The descriptor to write to; -1 when the temporary file could not be created.
    int GetDescriptor() const { return m_iFd; }
    // Writes all bytes to the temporary file; false when it could not be created or a write fails.
    bool Write(const char* data, std::size_t size);
    // Flushes, closes, renames over the target and syncs the folder, so that the new file survives a
    // crash. False when a step fails: up to the rename the target is untouched.
    bool Commit();

private:
    std::string m_strTarget;
    std::string m_strTemp;
    int m_iFd = -1;
};

// SPDX-License-Identifier: MIT
#pragma once

// Standard error (file descriptor 2, where libxml2 and libxslt print by default) sent to a temporary file while one
// lives, so that a test can say that nothing was printed.

#include <unistd.h>

#include <cstdio>
#include <string>

namespace TestSupport
{
class StderrCapture
{
public:
    StderrCapture() : m_pFile(std::tmpfile())
    {
        std::fflush(stderr);
        m_iSaved = dup(STDERR_FILENO);
        if (m_pFile != nullptr && m_iSaved >= 0)
        {
            dup2(fileno(m_pFile), STDERR_FILENO);
        }
    }
    ~StderrCapture()
    {
        Restore();
        if (m_pFile != nullptr)
        {
            std::fclose(m_pFile);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and gives what was written meanwhile.
    std::string Text()
    {
        Restore();
        std::string text;
        if (m_pFile != nullptr)
        {
            std::rewind(m_pFile);
            char buffer[4096];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, m_pFile)) > 0)
            {
                text.append(buffer, got);
            }
        }
        return text;
    }

private:
    void Restore()
    {
        if (m_iSaved >= 0)
        {
            std::fflush(stderr);
            dup2(m_iSaved, STDERR_FILENO);
            close(m_iSaved);
            m_iSaved = -1;
        }
    }

    std::FILE* m_pFile;
    int m_iSaved = -1;
};
} // namespace TestSupport

// SPDX-License-Identifier: MIT
#include "viewer/app/CsFailureTexts.h"

#include "common/CsFileUtils.h"
#include "platform/CException.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsSchemaErrorTexts.h"
#include "viewer/app/ReaderResources.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>

// Turns failures into words for the user while the developers' English goes to standard error.
// Both OfException overloads write the exception's own text through TellDevelopers first, then
// test its dynamic type from specific to general, ending in the general program failure text.
// SystemReason supplies the wording wherever an error number is known. NewFileRefusal finds such a
// number by trying to create a file, and NewFileReason puts it into a sentence.
void CsFailureTexts::TellDevelopers(const CString& text)
{
    if (!text.IsEmpty())
    {
        std::fprintf(stderr, "velmora: %s\n", text.GetString());
    }
}

CString CsFailureTexts::SystemReason(int error)
{
    // Zero would read as a success message, so it is replaced by EIO.
    return CString(std::error_code(error != 0 ? error : EIO, std::system_category()).message().c_str());
}

int CsFailureTexts::NewFileRefusal(const CString& target)
{
    const CString parent = CsFileUtils::GetFolderPart(target);
    // An empty folder part means the current folder, so the probe path below becomes
    // "./.velmora-XXXXXX" rather than one in the root folder.
    const std::string folder = parent.IsEmpty() ? std::string(".") : std::string(parent.GetString());
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) != 0)
    {
        return errno;
    }
    if (!S_ISDIR(info.st_mode))
    {
        return ENOTDIR;
    }
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // errno is copied at once because the later unlink and close may overwrite it.
    int error = fd < 0 ? errno : 0;
    // Only these errors lead to the named probe; any other, such as EACCES or EROFS, is already
    // the answer.
    if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL))
    {
        // A file system without unnamed files: a named one, made exclusively and removed at once.
        std::string probe = folder + "/.velmora-XXXXXX";
        // mkostemp writes the chosen name into probe itself, which is why the unlink below removes
        // the right file.
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
        error = fd < 0 ? errno : 0;
        if (fd >= 0)
        {
            ::unlink(probe.c_str());
        }
    }
    if (fd >= 0)
    {
        ::close(fd);
    }
    if (error != 0)
    {
        return error;
    }
    // The folder accepts new files, so only a target that is itself a folder is still refused; a
    // failing stat, as for a target that does not exist yet, gives 0.
    return ::stat(target.GetString(), &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : 0;
}

CString CsFailureTexts::NewFileReason(const CString& target)
{
    const int error = NewFileRefusal(target);
    if (error == 0)
    {
        return CString();
    }
    CString text;
    text.Format(LoadResString(ReaderText::FailureSystem).GetString(), SystemReason(error).GetString());
    return text;
}

CString CsFailureTexts::OfException(const CException& exception)
{
    TellDevelopers(exception.GetErrorText());
    if (dynamic_cast<const CMemoryException*>(&exception) != nullptr)
    {
        return LoadResString(ReaderText::FailureMemory);
    }
    // Without a positive system error number there is no reason to quote, and the exception falls
    // through to the general text.
    if (const auto* file = dynamic_cast<const CFileException*>(&exception); file != nullptr && file->m_lOsError > 0)
    {
        CString text;
        text.Format(LoadResString(ReaderText::FailureFile).GetString(),
                    SystemReason(static_cast<int>(file->m_lOsError)).GetString());
        return text;
    }
    if (const auto* refusal = dynamic_cast<const CsXmlSchemaValidationException*>(&exception))
    {
        // The XML layer's English is in its message, not in the framework's text.
        TellDevelopers(refusal->GetMessage());
        const CString reason = refusal->m_iErrorCode == XmlExceptionCodes::SCHEMA_VALIDATION_FAILED ||
                                       refusal->m_iErrorCode == XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED
                                   ? CsSchemaErrorTexts::Describe(*refusal)
                                   : CsRefusalTexts::LoadRefusal(*refusal);
        // An empty reason also ends in the general text, so the user never gets a blank message.
        if (!reason.IsEmpty())
        {
            return reason;
        }
    }
    return LoadResString(ReaderText::FailureProgram);
}

CString CsFailureTexts::OfException(const std::exception& exception)
{
    TellDevelopers(CString(exception.what()));
    if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr)
    {
        return LoadResString(ReaderText::FailureMemory);
    }
    // Only codes of the system category are quoted as system errors; a system_error of another
    // category gets the general text.
    if (const auto* system = dynamic_cast<const std::system_error*>(&exception);
        system != nullptr && system->code().category() == std::system_category())
    {
        CString text;
        text.Format(LoadResString(ReaderText::FailureSystem).GetString(),
                    SystemReason(system->code().value()).GetString());
        return text;
    }
    return LoadResString(ReaderText::FailureProgram);
}

CString CsFailureTexts::OfUnknownException()
{
    return LoadResString(ReaderText::FailureProgram);
}

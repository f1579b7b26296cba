// SPDX-License-Identifier: MIT
#include "platform/CException.h"

#include "platform/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Supplies the exception classes with their runtime class records, their message texts and the
// helpers that throw them. Each GetErrorMessage override chooses or builds a text and leaves the
// copying, truncation and result to CopyMessage; GetErrorText calls the virtual function to get
// the same text as a CString. COleException::Process uses the runtime class records to turn an
// exception into an HRESULT. The throw helpers raise pointers to heap objects, so a handler
// catches a CException* or a derived pointer and calls Delete when finished with it.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

namespace
{
// Copies at most nMaxError - 1 characters and always terminates them: "Out of memory." with room
// for 5 becomes "Out " and the zero. The result tells whether there was a text, not whether it
// fitted. The help context is reset even when there is no usable buffer.
BOOL CopyMessage(LPCSTR text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext != nullptr)
    {
        *pnHelpContext = 0;
    }
    // A size of 0 has to be refused here, as nMaxError - 1 below would wrap around to a huge
    // limit.
    if (lpszError == nullptr || nMaxError == 0)
    {
        return FALSE;
    }
    const std::size_t n = std::min<std::size_t>(std::strlen(text), nMaxError - 1);
    std::memcpy(lpszError, text, n);
    lpszError[n] = '\0';
    return *text != '\0' ? TRUE : FALSE;
}

// Returns literals, so the caller frees nothing. Causes without a case of their own share the
// default text, which means a newly added cause still gives a message.
LPCSTR FileCauseText(int cause)
{
    switch (cause)
    {
    case CFileException::none:
        return "No error occurred.";
    case CFileException::fileNotFound:
        return "The file could not be found.";
    case CFileException::badPath:
        return "All or part of the path is invalid.";
    case CFileException::tooManyOpenFiles:
        return "Too many files are open.";
    case CFileException::accessDenied:
        return "Access to the file was denied.";
    case CFileException::invalidFile:
        return "An invalid file handle was used.";
    case CFileException::removeCurrentDir:
        return "The current working directory cannot be removed.";
    case CFileException::directoryFull:
        return "There are no more directory entries.";
    case CFileException::badSeek:
        return "An error occurred while setting the file pointer.";
    case CFileException::hardIO:
        return "A hardware error occurred.";
    case CFileException::sharingViolation:
        return "A sharing violation occurred.";
    case CFileException::lockViolation:
        return "A lock violation occurred.";
    case CFileException::diskFull:
        return "The disk is full.";
    case CFileException::endOfFile:
        return "The end of the file was reached.";
    default:
        return "An unspecified error occurred while accessing the file.";
    }
}

LPCSTR ArchiveCauseText(int cause)
{
    switch (cause)
    {
    case CArchiveException::none:
        return "No error occurred.";
    case CArchiveException::readOnly:
        return "An attempt was made to write to an archive opened for loading.";
    case CArchiveException::endOfFile:
        return "The end of the archive was reached unexpectedly.";
    case CArchiveException::writeOnly:
        return "An attempt was made to read from an archive opened for storing.";
    case CArchiveException::badIndex:
        return "The archive holds an invalid object reference.";
    case CArchiveException::badClass:
        return "The archive holds an object of an unexpected class.";
    case CArchiveException::badSchema:
        return "The archive holds an object of an unsupported version.";
    case CArchiveException::bufferFull:
        return "The archive buffer is full.";
    default:
        return "An unspecified error occurred while reading or writing an archive.";
    }
}
} // namespace

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

CException::~CException() = default;

// Treat the pointer as dead after this call. An object that was not created with new must be
// constructed with bAutoDelete FALSE, otherwise it would be deleted here.
void CException::Delete()
{
    if (m_bAutoDelete)
    {
        delete this;
    }
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Copying an empty text still terminates the caller's buffer and resets the help context, so
    // both are defined although the result is FALSE.
    CopyMessage("", lpszError, nMaxError, pnHelpContext);
    return FALSE;
}

CString CException::GetErrorText() const
{
    char buffer[1024];
    // The call is virtual, so the derived class supplies the text. Messages are cut at 1023
    // characters, and a FALSE result becomes an empty string.
    return GetErrorMessage(buffer, sizeof(buffer)) ? CString(buffer) : CString();
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("The operation is not supported.", lpszError, nMaxError, pnHelpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    return CopyMessage("An invalid argument was encountered.", lpszError, nMaxError, pnHelpContext);
}

// The cause and the system error are stored independently; the cause is not derived from lOsError,
// so a caller holding only an errno value converts it with OsErrorToException first.
CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

// Maps errno values to causes. Several values share one cause, so the original error can be
// recovered only from m_lOsError.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    // Besides missing permissions, this group takes in read-only file systems, directories opened
    // as files and names that already exist.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case ENOLCK:
        return lockViolation;
    // An exhausted quota or a file over the size limit counts as a full disk too, even when the
    // disk has space left.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    CString text(FileCauseText(m_cause));
    // The name follows the sentence, as in "The disk is full. (out.xml)"; without a name the
    // sentence stands alone.
    if (!m_strFileName.IsEmpty())
    {
        text += " (";
        text += m_strFileName;
        text += ")";
    }
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // The archive name is kept in m_strFileName but is not part of this message.
    return CopyMessage(ArchiveCauseText(m_cause), lpszError, nMaxError, pnHelpContext);
}

// Neither deletes nor keeps the exception, so the handler still has to call Delete. IsKindOf also
// accepts derived classes.
HRESULT COleException::Process(const CException* pAnyException)
{
    if (pAnyException == nullptr)
    {
        return E_UNEXPECTED;
    }
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
    {
        // An OLE exception already carries its own code, which passes through unchanged.
        return static_cast<const COleException*>(pAnyException)->m_sc;
    }
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException)))
    {
        return E_OUTOFMEMORY;
    }
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
    {
        return E_NOTIMPL;
    }
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException)))
    {
        return E_INVALIDARG;
    }
    // File and archive exceptions end here as well, so their cause is lost in the conversion.
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    CString text;
    // The cast makes the code print as its unsigned bit pattern: an m_sc of 0x80070057 gives "OLE
    // error 0x80070057."
    text.Format("OLE error 0x%08X.", static_cast<unsigned>(m_sc));
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException();
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException();
}

void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException();
}

// Both numbers are integers, so swapping cause and lOsError would compile without complaint; the
// cause comes first.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowOleException(HRESULT sc)
{
    throw new COleException(sc);
}

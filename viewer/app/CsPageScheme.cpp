// SPDX-License-Identifier: MIT
#include "viewer/app/CsPageScheme.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsTempFolder.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr const char* FileScheme = "file:";

// An input stream over a page held in memory that makes its reader wait once, after the first part. WebKit reads
// its streams on GIO's worker threads (this stream has no asynchronous reads of its own), so the wait holds up no
// window.
struct CsPageStream
{
    // Must stay the first member: GObject treats a pointer to this struct as a GInputStream, and
    // the casts below rely on it.
    GInputStream parent;
    // A reference the stream owns from NewPageStream until PageStreamFinalize.
    GBytes* pBytes;
    gsize nOffset;
    // Set once the pause has been taken; until then reads stop at the end of the first part.
    gboolean bPaused;
};

struct CsPageStreamClass
{
    GInputStreamClass parentClass;
};

G_DEFINE_TYPE(CsPageStream, cs_page_stream, G_TYPE_INPUT_STREAM)

gssize PageStreamRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    // With a page of 100000 bytes, reads stop at offset 32768. The next call finds the offset
    // there and bytes left, so it sleeps 200 ms and then reads on up to 100000. A page of 32768
    // bytes or fewer never pauses.
    auto* self = reinterpret_cast<CsPageStream*>(stream);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(self->pBytes, &size));
    if (self->nOffset >= CsPageScheme::FirstPartBytes && !self->bPaused && self->nOffset < size)
    {
        // Set before the end is worked out below: with the limit still at the first part, this
        // read would return 0, which a reader takes for the end of the page.
        self->bPaused = TRUE;
        g_usleep(CsPageScheme::PauseMilliseconds * 1000);
    }
    // Looked at after the sleep, so that a load cancelled during the pause ends here instead of
    // copying more.
    if (g_cancellable_set_error_if_cancelled(cancellable, error))
    {
        return -1;
    }
    gsize end = size;
    if (!self->bPaused)
    {
        end = std::min<gsize>(size, CsPageScheme::FirstPartBytes);
    }
    // The inner min keeps the unsigned subtraction from wrapping. At the end of the page n is 0,
    // the end of the stream.
    const gsize n = std::min(count, end - std::min(end, self->nOffset));
    if (n > 0)
    {
        std::memcpy(buffer, data + self->nOffset, n);
        self->nOffset += n;
    }
    return static_cast<gssize>(n);
}

void PageStreamFinalize(GObject* object)
{
    // Drops the page's bytes, then lets the parent class finish; without that chained call the
    // base object's own cleanup would not run.
    g_bytes_unref(reinterpret_cast<CsPageStream*>(object)->pBytes);
    G_OBJECT_CLASS(cs_page_stream_parent_class)->finalize(object);
}

void cs_page_stream_class_init(CsPageStreamClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = PageStreamFinalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = PageStreamRead;
}

void cs_page_stream_init(CsPageStream* self)
{
    self->pBytes = nullptr;
    self->nOffset = 0;
    self->bPaused = FALSE;
}

// Takes over the caller's reference to the bytes, adding none; the caller must not unref them.
GInputStream* NewPageStream(GBytes* bytes)
{
    auto* stream = static_cast<CsPageStream*>(g_object_new(cs_page_stream_get_type(), nullptr));
    stream->pBytes = bytes;
    return G_INPUT_STREAM(stream);
}

// Every request has to be finished, with a page or an error, or its load would stay pending.
void FinishWithError(WebKitURISchemeRequest* request)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not a page of this program");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

CsPageScheme::RequestHook g_requestHook;

void Answer(WebKitURISchemeRequest* request)
{
    const CString path = CsPageScheme::PathOfUrl(CString(webkit_uri_scheme_request_get_uri(request)));
    // Tested before the file is opened: an address outside the folder gets the same error as a
    // file that cannot be read.
    if (!CsTempFolder::Holds(path))
    {
        FinishWithError(request);
        return;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.GetString(), &contents, &length, nullptr))
    {
        FinishWithError(request);
        return;
    }
    // The bytes take over the contents and free them with the stream, so nothing is freed here.
    // WebKit holds its own reference to the stream, and the one made here is dropped below.
    GInputStream* stream = NewPageStream(g_bytes_new_take(contents, length));
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), "text/html");
    g_object_unref(stream);
}

void OnRequest(WebKitURISchemeRequest* request, gpointer)
{
    if (g_requestHook)
    {
        // This reference belongs to the shared pointer, whose copies in the answer keep the
        // request alive for as long as a hook stores it.
        g_object_ref(request);
        const auto held = std::shared_ptr<WebKitURISchemeRequest>(request, g_object_unref);
        // The flag is shared, not captured by value: std::function copies the closure, and all
        // copies must agree that the request was answered.
        auto answer = [held, answered = std::make_shared<bool>(false)]()
        {
            if (!*answered)
            {
                *answered = true;
                Answer(held.get());
            }
        };
        if (g_requestHook(CString(webkit_uri_scheme_request_get_uri(request)), answer))
        {
            return;
        }
    }
    Answer(request);
}
} // namespace

void CsPageScheme::SetRequestHook(RequestHook hook)
{
    g_requestHook = std::move(hook);
}

void CsPageScheme::Register()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), Name, OnRequest, nullptr, nullptr);
}

CString CsPageScheme::UrlOfPath(const CString& path)
{
    const CString url = CsFileUtils::UrlFromPath(path, FALSE);
    if (url.Left(static_cast<int>(std::strlen(FileScheme))) != FileScheme)
    {
        return CString();
    }
    return CString(Name) + ":" + url.Mid(static_cast<int>(std::strlen(FileScheme)));
}

CString CsPageScheme::PathOfUrl(const CString& url)
{
    const CString prefix = CString(Name) + ":";
    if (url.Left(prefix.GetLength()) != prefix)
    {
        return CString();
    }
    // A page's query (the mark of the reading it belongs to) names no part of its file.
    CString file = url.Mid(prefix.GetLength());
    if (const int query = file.Find('?'); query >= 0)
    {
        file = file.Left(query);
    }
    return CsFileUtils::PathFromUrl(CString(FileScheme) + file);
}

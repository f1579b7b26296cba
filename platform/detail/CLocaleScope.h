// SPDX-License-Identifier: MIT
#pragma once

#include <locale.h>

namespace platform_detail
{
// The C locale for the text forms of numbers and dates: GTK may have set LC_NUMERIC to a locale with a decimal comma.
inline locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Makes the C locale the calling thread's locale for the scope's lifetime.
class CLocaleScope
{
public:
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};
} // namespace platform_detail

// SPDX-License-Identifier: MIT
#include "platform/ModuleResources.h"

#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// One registered resource. Entries live in a list and are never removed, so their addresses and their
// bytes stay put for the whole process.
struct ModuleResourceEntry
{
    HINSTANCE module;
    std::string type;
    std::string name;
    std::unique_ptr<BYTE[]> bytes;
    DWORD size;
};

namespace
{
std::mutex g_mutex;
std::list<ModuleResourceEntry>& Entries()
{
    static std::list<ModuleResourceEntry> entries;
    return entries;
}

// The key of a type or name: "#<decimal>" for numbers, the text upper-cased otherwise (resource names
// ignore case). Nothing for a null pointer or an empty text.
std::optional<std::string> KeyOf(LPCSTR name)
{
    if (name == nullptr)
    {
        return std::nullopt;
    }
    if (IS_INTRESOURCE(name))
    {
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    }
    std::string key(name);
    if (key.empty())
    {
        return std::nullopt;
    }
    // "#0123" and "#123" name the same number.
    if (key.size() > 1 && key[0] == '#' && key.find_first_not_of("0123456789", 1) == std::string::npos)
    {
        const std::size_t digits = key.find_first_not_of('0', 1);
        const std::string number = digits == std::string::npos ? "0" : key.substr(digits);
        if (number.size() <= 5 && std::stoul(number) <= 0xFFFF)
        {
            return "#" + number;
        }
    }
    for (char& c : key)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

const ModuleResourceEntry* Find(HINSTANCE module, const std::string& type, const std::string& name)
{
    for (const ModuleResourceEntry& entry : Entries())
    {
        if (entry.module == module && entry.type == type && entry.name == name)
        {
            return &entry;
        }
    }
    return nullptr;
}
} // namespace

BOOL RegisterResource(HINSTANCE module, LPCSTR type, LPCSTR name, const void* data, DWORD size)
{
    const std::optional<std::string> typeKey = KeyOf(type);
    const std::optional<std::string> nameKey = KeyOf(name);
    if (!typeKey || !nameKey || (data == nullptr && size != 0))
    {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Find(module, *typeKey, *nameKey) != nullptr)
    {
        return FALSE;
    }
    std::unique_ptr<BYTE[]> bytes;
    if (size != 0)
    {
        bytes = std::make_unique<BYTE[]>(size);
        std::memcpy(bytes.get(), data, size);
    }
    Entries().push_back(ModuleResourceEntry{module, *typeKey, *nameKey, std::move(bytes), size});
    return TRUE;
}

HRSRC FindResourceA(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    const std::optional<std::string> typeKey = KeyOf(type);
    const std::optional<std::string> nameKey = KeyOf(name);
    if (!typeKey || !nameKey)
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return Find(module, *typeKey, *nameKey);
}

DWORD SizeofResource(HINSTANCE /*module*/, HRSRC resource)
{
    return resource != nullptr ? resource->size : 0;
}

HGLOBAL LoadResource(HINSTANCE /*module*/, HRSRC resource)
{
    return resource != nullptr ? resource->bytes.get() : nullptr;
}

void* LockResource(HGLOBAL data)
{
    // The bytes are the module's: callers read them and never write or free them.
    return const_cast<void*>(data);
}

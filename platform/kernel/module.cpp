// The program's module: its resources (string table, dialog templates,
// icons), LoadString, and the procedure instances of the original's
// segmented memory, which here are the procedures themselves.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "kernel/resources.h"

namespace platform {

namespace {

// Null until UseModuleResources sets it, and the lookups below then find nothing. Only the pointer
// is kept, so the tables must outlive their use here and any pointer a lookup has returned.
const ModuleResources* g_resources = nullptr;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop stops at the end of the shorter name, so the last comparison holds only when both end
// together: "ok" against "OKAY" compares a terminator with 'A' and fails.
bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
    }
    return *a == *b;
}

// A resource name as the API passes it: a number in the pointer's place,
// "#n" for number n, or a name.
struct ResourceName {
    bool numeric = false;
    uint16_t id = 0;
    const char* text = nullptr;
};

bool ParseName(const char* name, ResourceName& out) {
    if (name == nullptr) return false;
    // Tested before any character is read, because a number in the pointer's place is no address
    // to dereference.
    if (IS_INTRESOURCE(name)) {
        out.numeric = true;
        out.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    if (name[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(name + 1, &end, 10);
        // "#12" gives 12, while "#", "#12x" and "#70000" are refused outright, not looked up as
        // names.
        if (end == name + 1 || *end != '\0' || n > 0xFFFF) return false;
        out.numeric = true;
        out.id = static_cast<uint16_t>(n);
        return true;
    }
    out.text = name;
    return true;
}

// A table entry with a null name goes by its number; a named entry's id is ignored. The first
// match in table order wins.
template <typename Resource>
const Resource* FindNamed(const Resource* table, size_t count, const char* name) {
    ResourceName wanted;
    if (table == nullptr || !ParseName(name, wanted)) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Resource& r = table[i];
        if (wanted.numeric ? (r.name == nullptr && r.id == wanted.id)
                           : (r.name != nullptr && SameName(r.name, wanted.text))) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

void UseModuleResources(const ModuleResources* resources) { g_resources = resources; }

const ModuleResources* CurrentModuleResources() { return g_resources; }

const char* FindString(uint16_t id) {
    if (g_resources == nullptr || g_resources->strings == nullptr) return nullptr;
    for (size_t i = 0; i < g_resources->stringCount; ++i) {
        if (g_resources->strings[i].id == id) return g_resources->strings[i].text;
    }
    return nullptr;
}

const DialogTemplate* FindDialog(const char* name) {
    if (g_resources == nullptr) return nullptr;
    return FindNamed(g_resources->dialogs, g_resources->dialogCount, name);
}

const IconResource* FindIcon(const char* name) {
    if (g_resources == nullptr) return nullptr;
    return FindNamed(g_resources->icons, g_resources->iconCount, name);
}

}  // namespace platform

extern "C" {

int WINAPI LoadString(HINSTANCE, UINT uID, LPSTR lpBuffer, int nBufferMax) {
    if (lpBuffer == nullptr || nBufferMax <= 0) return 0;
    const char* text = platform::FindString(uID);
    if (text == nullptr) {
        // The buffer is terminated even on failure, so the caller can use it unchecked; an empty
        // string also returns 0.
        lpBuffer[0] = '\0';
        return 0;
    }
    // One byte is held back for the terminator: with a buffer of 5, "Hello" is cut to "Hell" and 4
    // is returned.
    const size_t n = strnlen(text, static_cast<size_t>(nBufferMax - 1));
    std::memcpy(lpBuffer, text, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}

FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }

// MakeProcInstance allocates nothing, so there is nothing to release and the procedure stays
// callable.
void WINAPI FreeProcInstance(FARPROC) {}

}  // extern "C"

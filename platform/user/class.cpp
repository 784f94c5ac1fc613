// Window classes: the registry of the program's classes, found by name
// (ignoring case) or by atom.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include <windows.h>

#include "user/state.h"

namespace platform::user {

namespace {

// Atoms of registered classes, as the original numbers them.
constexpr ATOM firstAtom = 0xC000;

struct ClassRegistry {
    // Each class lives on the heap under its own pointer, so what FindClass returns stays valid
    // while others come and go.
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by upper-case name
    ATOM nextAtom = firstAtom;
    bool systemClasses = false;  // the dialog's and the controls' classes are registered
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

std::string UpperName(LPCSTR name) {
    std::string s(name);
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

WindowClass* FindClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    if (!Registry().systemClasses) {
        // Set before the registration, so that a lookup made during it does not start it again.
        Registry().systemClasses = true;
        RegisterSystemClasses();
    }
    auto& classes = Registry().classes;
    // A pointer whose value fits in 16 bits is an atom, not text, and must not be read as a
    // string. Atoms have no index, so all classes are searched.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& [key, cls] : classes)
            if (cls->atom == atom) return cls.get();
        return nullptr;
    }
    auto it = classes.find(UpperName(name));
    return it == classes.end() ? nullptr : it->second.get();
}

// Ends every pointer FindClass has returned. Atoms start again at 0xC000, and the next lookup
// registers the system classes anew.
void ResetClasses() { Registry() = ClassRegistry(); }

}  // namespace platform::user

using namespace platform::user;

extern "C" {

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpfnWndProc == nullptr || lpWndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || lpWndClass->lpszClassName[0] == '\0')
        return 0;
    ClassRegistry& r = Registry();
    std::string key = UpperName(lpWndClass->lpszClassName);
    if (r.classes.count(key)) return 0;
    // The counter has 16 bits: after 0xFFFF it wraps to 0, having given out 16384 atoms.
    if (r.nextAtom == 0) return 0;  // every atom given out
    auto cls = std::make_unique<WindowClass>();
    cls->wc = *lpWndClass;
    cls->name = lpWndClass->lpszClassName;
    // The stored structure points at the registry's own copies, so the caller may free its
    // strings.
    cls->wc.lpszClassName = cls->name.c_str();
    if (lpWndClass->lpszMenuName && !IS_INTRESOURCE(lpWndClass->lpszMenuName)) {
        cls->menuName = lpWndClass->lpszMenuName;
        cls->wc.lpszMenuName = cls->menuName.c_str();
    }
    cls->wc.cbClsExtra = std::max<int16_t>(0, cls->wc.cbClsExtra);
    cls->wc.cbWndExtra = std::max<int16_t>(0, cls->wc.cbWndExtra);
    cls->atom = r.nextAtom++;
    // Read now, because `cls` is empty once moved into the map.
    ATOM atom = cls->atom;
    r.classes.emplace(std::move(key), std::move(cls));
    return atom;
}

BOOL WINAPI UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
    WindowClass* cls = FindClass(lpClassName);
    // A class with windows has to stay, since they still use it.
    if (!cls || cls->windows > 0) return FALSE;
    auto& classes = Registry().classes;
    // Found by pointer, since the caller may have given an atom instead of the name.
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->second.get() == cls) {
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASS FAR* lpWndClass) {
    WindowClass* cls = FindClass(lpClassName);
    if (!cls || lpWndClass == nullptr) return FALSE;
    *lpWndClass = cls->wc;
    return TRUE;
}

}  // extern "C"

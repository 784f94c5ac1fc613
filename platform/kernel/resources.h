// A program's resources as the resource compiler (tools/rc) emits them: the
// string table, the dialog templates, the icons and the module description.
// The generated source defines `ProgramResources`; the start-up hands it to
// the kernel, where LoadString, DialogBox and LoadIcon find it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct StringResource {
    uint16_t id;
    const char* text;
};

// One control of a dialog template. Coordinates are dialog units.
struct DialogItemTemplate {
    const char* className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR"
    const char* text;       // never null; "" when the template gives none
    int16_t id;             // -1 for "no identifier"
    uint32_t style;         // WS_CHILD | WS_VISIBLE are included as the statement implies
    int16_t x, y, cx, cy;
};

struct DialogTemplate {
    uint16_t id;       // 0 when the dialog is known by name
    const char* name;  // null when known by number
    uint32_t style;
    int16_t x, y, cx, cy;
    const char* caption;   // never null
    const char* fontName;  // null without a FONT statement
    uint16_t fontSize;
    const DialogItemTemplate* items;
    size_t itemCount;
};

struct IconResource {
    uint16_t id;          // 0 when known by name
    const char* name;     // null when known by number
    const uint8_t* data;  // the bytes of the icon file
    size_t size;
};

struct ModuleResources {
    const char* moduleName;   // NAME of the module definition
    const char* description;  // DESCRIPTION of the module definition
    const StringResource* strings;
    size_t stringCount;
    const DialogTemplate* dialogs;
    size_t dialogCount;
    const IconResource* icons;
    size_t iconCount;
};

// The resources of the running program (null: none).
void UseModuleResources(const ModuleResources* resources);
const ModuleResources* CurrentModuleResources();

// Lookups by a resource name as the API passes it: MAKEINTRESOURCE(n) or a
// text (matched ignoring case; "#n" means number n).
const char* FindString(uint16_t id);
const DialogTemplate* FindDialog(const char* name);
const IconResource* FindIcon(const char* name);

}  // namespace platform

// Defined by the source that the resource compiler writes for each program.
extern const platform::ModuleResources ProgramResources;

// What a resource script and a module definition say, as the resource
// compiler holds it between reading the script and writing the source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// A resource is known by a number (1 to 65535) or by a name.
struct ResourceId {
    uint16_t number = 0;  // 0 when known by name
    std::string name;
};

struct StringEntry {
    uint16_t id = 0;
    std::string text;
};

struct ControlEntry {
    std::string className;
    std::string text;
    int16_t id = -1;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogEntry {
    ResourceId id;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool hasFont = false;
    std::string fontName;
    uint16_t fontSize = 0;
    std::vector<ControlEntry> controls;
};

struct IconEntry {
    ResourceId id;
    std::string file;  // as the script names it
    std::string data;  // the bytes of the icon file
};

struct ResourceScript {
    std::vector<StringEntry> strings;  // in the order of the script
    std::vector<DialogEntry> dialogs;
    std::vector<IconEntry> icons;
};

struct ModuleDefinition {
    std::string name;
    std::string description;
};

// A mistake in an input file, reported as FILE:LINE: message.
struct CompileError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

}  // namespace rc

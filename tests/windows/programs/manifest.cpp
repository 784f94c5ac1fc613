// Writes the application manifest of the program it is given (resource 1 of
// type RT_MANIFEST, where Windows looks for it) to its standard output, as
// the system's own loader reads it from the program's resources. Exit code
// 0 when the program has one, 1 when not, 2 for a wrong command line.
//
//   manifest PROGRAM
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manifest PROGRAM\n");
        return 2;
    }
    HMODULE program = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program) {
        std::fprintf(stderr, "%s cannot be read (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), RT_MANIFEST);
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    const void* text = loaded ? LockResource(loaded) : nullptr;
    if (!text) {
        std::fprintf(stderr, "%s has no application manifest\n", argv[1]);
        return 1;
    }
    std::fwrite(text, 1, SizeofResource(program, found), stdout);
    return 0;
}

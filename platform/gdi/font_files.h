// The font faces on this machine: FreeType opened once, a face opened from
// its file, the scalable face of a design found by its families, and a word
// on standard error for what is missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::gdi {

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Face `index` of the file at `path`, read through its Unicode map; null
// when FreeType cannot open it.
FaceHandle OpenFace(const std::string& path, int index = 0);

// The file of a scalable face of the first of `families` (best first) that
// the machine has in the given weight and slant, and the face's index in
// it; empty when there is none.
std::string FindScalable(const std::vector<const char*>& families, bool bold, bool italic, int& index);

// Says once on standard error what is missing (a bitmap face's file, or a
// scalable face of a design), and goes on without it.
void ReportMissing(bool scalable, const std::string& what);

// Two names alike but for the case of their letters.
bool SameName(std::string_view a, std::string_view b);

}  // namespace platform::gdi

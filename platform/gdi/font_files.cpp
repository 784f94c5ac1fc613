// The font faces on this machine. The bitmap faces are opened by path; the
// scalable ones are found through fontconfig or, in a build without it (the
// web page), among the files under the fonts' folder.
#include "gdi/font_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#ifdef SELVANE_NO_FONTCONFIG
#include <filesystem>
#endif

#ifndef SELVANE_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform::gdi {

namespace {

#ifdef SELVANE_NO_FONTCONFIG
// Where a build without fontconfig looks for scalable faces.
constexpr const char* scalableFontFolder = "/usr/share/fonts/";
#endif

struct Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft)) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

FT_Library TheLibrary() {
    static Library library;
    return library.ft;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void ReportMissing(bool scalable, const std::string& what) {
    static bool toldBitmap = false, toldScalable = false;
    bool& told = scalable ? toldScalable : toldBitmap;
    if (told) return;
    told = true;
    if (scalable)
        std::fprintf(stderr,
                     "platform: no scalable font for %s (install fonts-liberation or fonts-urw-base35); "
                     "text is drawn with the 96 DPI face enlarged\n",
                     what.c_str());
    else
        std::fprintf(stderr,
                     "platform: no font file %s (install xfonts-75dpi and xfonts-100dpi); "
                     "text is measured but not drawn\n",
                     what.c_str());
}

FaceHandle OpenFace(const std::string& path, int index) {
    FT_Face face = nullptr;
    if (!TheLibrary() || FT_New_Face(TheLibrary(), path.c_str(), index, &face)) return nullptr;
    // A face without a Unicode map is read through its first map, which for
    // the Latin-1 bitmap faces gives the same codes.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    return FaceHandle(face);
}

#ifdef SELVANE_NO_FONTCONFIG
// A build without fontconfig (the web page) finds the scalable faces that
// it was given under the fonts' folder, as Debian installs them: each file's
// family and style as FreeType reads them from the file, and the design's
// families in its order of preference. A file holds one face.
namespace {

struct ScalableFile {
    std::string path;
    std::string family;
    bool bold, italic;
};

const std::vector<ScalableFile>& ScalableFiles() {
    static const std::vector<ScalableFile> files = [] {
        std::vector<ScalableFile> found;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(scalableFontFolder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string extension = it->path().extension().string();
            if (!it->is_regular_file(ec) || !(SameName(extension, ".ttf") || SameName(extension, ".otf"))) continue;
            FaceHandle face = OpenFace(it->path().string());
            if (!face || !FT_IS_SCALABLE(face.get()) || !face->family_name) continue;
            found.push_back(ScalableFile{it->path().string(), face->family_name,
                                         (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                         (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
        }
        // The same choice in every run, whatever order the folder lists.
        std::sort(found.begin(), found.end(),
                  [](const ScalableFile& a, const ScalableFile& b) { return a.path < b.path; });
        return found;
    }();
    return files;
}

}  // namespace

std::string FindScalable(const std::vector<const char*>& families, bool bold, bool italic, int& index) {
    for (const char* family : families)
        for (const ScalableFile& file : ScalableFiles())
            if (SameName(file.family, family) && file.bold == bold && file.italic == italic) {
                index = 0;
                return file.path;
            }
    return {};
}
#else
// Through fontconfig.
std::string FindScalable(const std::vector<const char*>& families, bool bold, bool italic, int& index) {
    // fontconfig's configuration, read once and let go at exit.
    struct Config {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Config() {
            if (config) FcConfigDestroy(config);
            FcFini();
        }
    };
    static Config held;
    FcConfig* config = held.config;
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : families)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
            path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        }
        FcPatternDestroy(match);
    }
    return path;
}
#endif

}  // namespace platform::gdi

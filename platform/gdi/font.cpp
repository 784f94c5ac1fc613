// Fonts: the mapping of a logical font to a face and strike, their glyphs as
// 1-bit masks, and the font calls of GDI. The faces are found and opened in
// font_files.cpp.
#include "gdi/font.h"

#include "gdi/font_files.h"
#include "gdi/gdi_controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>

namespace platform::gdi {

namespace {

// ----------------------------------------------------------- the faces

enum class Family { system, sans, mono, serif };

// One bitmap strike of a family: the file's folder and size in its name,
// and, where the original's raster font had another cell than the file,
// the cell, ascent and internal leading it is given (0: the file's own).
struct Strike {
    const char* folder;  // "75dpi" or "100dpi"
    const char* size;    // "08", "10", ...: points at the folder's resolution
    int cell = 0, ascent = 0, internalLeading = 0;
};

struct FamilyDesign {
    Family family;
    const char* faceName;               // as GetTextFace reports it
    const char* filePrefix;             // helv, cour, tim
    std::array<const char*, 4> styles;  // the file letters of regular, bold, italic, bold italic
    std::vector<Strike> strikes;        // smallest cell first
    size_t defaultStrike;               // for a height of 0
    std::vector<const char*> scalable;  // fontconfig families of the same metrics, best first
    BYTE pitchAndFamily;                // as TEXTMETRIC reports it (bit 0 set: variable pitch)
};

constexpr const char* defaultFontFolder = "/usr/share/fonts/X11/";

// What has been found and made: the strike for each request, and each font
// realized, for as long as the folder of the bitmap faces stays.
struct FontCache {
    std::string folder = defaultFontFolder;
    std::map<std::pair<int, int>, size_t> strikes;
    std::map<std::tuple<int, bool, bool, size_t, int>, std::unique_ptr<RealizedFont>> fonts;
};

FontCache& TheCache() {
    static FontCache cache;
    return cache;
}

const std::vector<FamilyDesign>& Families() {
    static const std::vector<FamilyDesign> families = {
        // The system font of the original at 96 DPI: bold, a 16-pixel cell with
        // 13 rows above the baseline, in one size only.
        {Family::system,
         "System",
         "helv",
         {"B", "B", "BO", "BO"},
         {{"75dpi", "12", 16, 13, 3}},
         0,
         {"Liberation Sans", "Nimbus Sans", "Arial", "Helvetica"},
         FF_SWISS | 1},
        // Helv 8, the face of the original's dialogs, has a 13-pixel cell with
        // 11 rows above the baseline.
        {Family::sans,
         "Helv",
         "helv",
         {"R", "B", "O", "BO"},
         {{"75dpi", "08"},
          {"75dpi", "10", 13, 11, 2},
          {"75dpi", "12"},
          {"100dpi", "10", 16, 13, 3},
          {"100dpi", "12"},
          {"100dpi", "14", 20, 16, 1},
          {"100dpi", "18"},
          {"100dpi", "24"}},
         1,
         {"Liberation Sans", "Nimbus Sans", "Arial", "Helvetica"},
         FF_SWISS | 1},
        {Family::mono,
         "Courier",
         "cour",
         {"R", "B", "O", "BO"},
         {{"75dpi", "08"},
          {"75dpi", "10"},
          {"75dpi", "12"},
          {"100dpi", "10"},
          {"100dpi", "12"},
          {"100dpi", "14"},
          {"100dpi", "18"},
          {"100dpi", "24"}},
         2,
         {"Liberation Mono", "Nimbus Mono PS", "Courier New", "Courier"},
         FF_MODERN},
        {Family::serif,
         "Tms Rmn",
         "tim",
         {"R", "B", "I", "BI"},
         {{"75dpi", "08"},
          {"75dpi", "10"},
          {"75dpi", "12"},
          {"100dpi", "10"},
          {"100dpi", "12"},
          {"100dpi", "14"},
          {"100dpi", "18"},
          {"100dpi", "24"}},
         2,
         {"Liberation Serif", "Nimbus Roman", "Times New Roman", "Times"},
         FF_ROMAN | 1},
    };
    return families;
}

const FamilyDesign& DesignOf(Family family) {
    for (const FamilyDesign& d : Families())
        if (d.family == family) return d;
    return Families().front();
}

// The family a logical font asks for: by its face name, else by its pitch
// and family; a name we do not have gets the sans, the face of dialogs.
Family FamilyOf(const LOGFONT& lf) {
    const std::string_view name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    struct Alias {
        const char* name;
        Family family;
    };
    static constexpr Alias aliases[] = {
        {"System", Family::system},    {"Helv", Family::sans},      {"MS Sans Serif", Family::sans},
        {"Arial", Family::sans},       {"Helvetica", Family::sans}, {"Swiss", Family::sans},
        {"Small Fonts", Family::sans}, {"Courier", Family::mono},   {"Courier New", Family::mono},
        {"Fixedsys", Family::mono},    {"Terminal", Family::mono},  {"Modern", Family::mono},
        {"Tms Rmn", Family::serif},    {"MS Serif", Family::serif}, {"Times New Roman", Family::serif},
        {"Times", Family::serif},      {"Roman", Family::serif},
    };
    for (const Alias& a : aliases)
        if (SameName(name, a.name)) return a.family;
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) return Family::mono;
    if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::serif;
    if (name.empty() && (lf.lfPitchAndFamily & 0xF0) == FF_DONTCARE) return Family::system;
    return Family::sans;
}

// ----------------------------------------------------------- glyphs

// The code point of an ANSI character (code page 1252); 0 where it has none.
uint32_t CodePoint(uint8_t c) {
    static constexpr uint16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
    };
    if (c < 0x20 || c == 0x7F) return 0;
    if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
    return c;
}

// The glyph of character `c` from the face as it stands, `enlarge` times as
// large (an enlarged bitmap face); false when the face has none.
bool LoadGlyph(FT_Face face, uint32_t code, int enlarge, Glyph& out) {
    const FT_UInt index = code ? FT_Get_Char_Index(face, code) : 0;
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6) * enlarge;
    out.left = slot->bitmap_left * enlarge;
    out.top = slot->bitmap_top * enlarge;
    out.width = static_cast<int>(bitmap.width) * enlarge;
    out.rows = static_cast<int>(bitmap.rows) * enlarge;
    out.pitch = (out.width + 7) / 8;
    out.bits.assign(static_cast<size_t>(out.pitch) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* in = bitmap.buffer + static_cast<ptrdiff_t>(y / enlarge) * bitmap.pitch;
        uint8_t* row = out.bits.data() + static_cast<size_t>(y) * out.pitch;
        for (int x = 0; x < out.width; ++x) {
            const int sx = x / enlarge;
            const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (in[sx >> 3] & (0x80 >> (sx & 7))) != 0
                                                                     : in[sx] >= 128;
            if (set) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return true;
}

// -------------------------------------------------------- realization

struct Choice {
    Family family;
    bool bold, italic;
    size_t strike;
    int scale;
    auto key() const { return std::tuple(int(family), bold, italic, strike, scale); }
};

std::string StrikePath(const FamilyDesign& design, const Strike& strike, bool bold, bool italic) {
    const char* style = design.styles[(bold ? 1 : 0) + (italic ? 2 : 0)];
    return TheCache().folder + strike.folder + "/" + design.filePrefix + style + strike.size + "-ISO8859-1.pcf.gz";
}

// The pixel size a strike's name stands for: points at its folder's resolution.
int NominalPixels(const Strike& strike) {
    const int points = std::atoi(strike.size);
    const int dpi = std::strcmp(strike.folder, "100dpi") == 0 ? 100 : 75;
    return std::max(1, (points * dpi + 36) / 72);
}

// The cell, ascent and internal leading of a strike: its design's, or the
// file's own, or (no file) an estimate from its nominal size.
void StrikeMetrics(const Strike& strike, FT_Face face, int& cell, int& ascent, int& leading) {
    if (strike.cell) {
        cell = strike.cell;
        ascent = strike.ascent;
        leading = strike.internalLeading;
        return;
    }
    if (face && face->num_fixed_sizes > 0) {
        ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        cell = ascent - static_cast<int>(face->size->metrics.descender >> 6);
        const int em = static_cast<int>((face->available_sizes[0].y_ppem + 32) >> 6);
        leading = std::max(0, cell - em);
        return;
    }
    const int em = NominalPixels(strike);
    leading = std::max(1, em / 6);
    cell = em + leading;
    ascent = cell - std::max(2, cell / 5);
}

std::unique_ptr<RealizedFont> Make(const Choice& choice) {
    const FamilyDesign& design = DesignOf(choice.family);
    const Strike& strike = design.strikes[choice.strike];
    const int n = choice.scale;
    auto font = std::make_unique<RealizedFont>();
    font->faceName = design.faceName;

    const std::string bitmapPath = StrikePath(design, strike, choice.bold, choice.italic);
    FaceHandle bitmap = OpenFace(bitmapPath);
    if (bitmap && bitmap->num_fixed_sizes > 0) FT_Select_Size(bitmap.get(), 0);
    if (!bitmap) ReportMissing(false, bitmapPath);

    int cell = 0, ascent = 0, leading = 0;
    StrikeMetrics(strike, bitmap.get(), cell, ascent, leading);

    // At a larger scale, a scalable face with its em as large as the
    // strike's characters, or else the bitmap face enlarged.
    FaceHandle scalable;
    if (n > 1) {
        int index = 0;
        const std::string path = FindScalable(design.scalable, choice.bold, choice.italic, index);
        if (!path.empty()) scalable = OpenFace(path, index);
        if (scalable && FT_Set_Char_Size(scalable.get(), 0, FT_F26Dot6(n * (cell - leading)) * 64, 72, 72))
            scalable.reset();
        if (!scalable) ReportMissing(true, design.faceName);
    }
    FT_Face face = scalable ? scalable.get() : bitmap.get();
    const int enlarge = scalable ? 1 : n;

    TEXTMETRIC& tm = font->metrics;
    tm.tmHeight = static_cast<int16_t>(n * cell);
    tm.tmAscent = static_cast<int16_t>(n * ascent);
    tm.tmDescent = static_cast<int16_t>(n * (cell - ascent));
    tm.tmInternalLeading = static_cast<int16_t>(n * leading);
    tm.tmExternalLeading = 0;
    tm.tmWeight = choice.bold || choice.family == Family::system ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = choice.italic;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmPitchAndFamily = design.pitchAndFamily;
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    font->lineThickness = n;
    font->underlineOffset = n;
    font->strikeOutOffset = n * (ascent - leading) / 3;

    font->drawable = face != nullptr;
    if (face) {
        Glyph fallback;
        if (!LoadGlyph(face, '?', enlarge, fallback)) fallback.advance = n * cell / 2;
        for (int c = 0; c < 256; ++c) {
            Glyph& g = font->glyphs[c];
            if (!LoadGlyph(face, CodePoint(static_cast<uint8_t>(c)), enlarge, g)) g = fallback;
        }
    } else {
        // No face: every character takes the width of an average one.
        for (Glyph& g : font->glyphs) g.advance = n * std::max(1, cell / 2);
    }
    int widest = 0;
    for (int c = 0x20; c < 256; ++c) widest = std::max(widest, font->glyphs[c].advance);
    tm.tmAveCharWidth = static_cast<int16_t>(font->glyphs['x'].advance);
    tm.tmMaxCharWidth = static_cast<int16_t>(widest);
    return font;
}

// The strike of `design` for a requested height: negative, a character
// height; positive, a cell height; 0, the default. The largest that does not
// exceed the request, else the smallest.
size_t ChooseStrike(const FamilyDesign& design, int height) {
    if (height == 0 || design.strikes.size() == 1) return height == 0 ? design.defaultStrike : 0;
    const int wanted = height < 0 ? -height : height;
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < design.strikes.size(); ++i) {
        int cell = 0, ascent = 0, leading = 0;
        const Strike& s = design.strikes[i];
        // The metrics of the file where the design gives none.
        FaceHandle face;
        if (!s.cell) {
            face = OpenFace(StrikePath(design, s, false, false));
            if (face && face->num_fixed_sizes > 0) FT_Select_Size(face.get(), 0);
        }
        StrikeMetrics(s, face.get(), cell, ascent, leading);
        const int size = height < 0 ? cell - leading : cell;
        if (size <= wanted) {
            best = i;
            found = true;
        }
    }
    return found ? best : 0;
}

size_t CachedStrike(Family family, int height) {
    auto& chosen = TheCache().strikes;
    const auto key = std::pair(int(family), height);
    auto it = chosen.find(key);
    if (it == chosen.end()) it = chosen.emplace(key, ChooseStrike(DesignOf(family), height)).first;
    return it->second;
}

}  // namespace

int64_t RealizedFont::width(const char* text, int64_t count) const {
    int64_t w = 0;
    for (int64_t i = 0; i < count; ++i) w += glyphs[static_cast<uint8_t>(text[i])].advance;
    return w;
}

LOGFONT StockFontRequest(int stockIndex) {
    LOGFONT lf{};
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfWeight = FW_NORMAL;
    const char* face = "System";
    switch (stockIndex) {
    case ANSI_VAR_FONT:
        face = "MS Sans Serif";
        lf.lfHeight = -11;  // 8 points at 96 DPI
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        face = stockIndex == ANSI_FIXED_FONT ? "Courier" : stockIndex == OEM_FIXED_FONT ? "Terminal" : "Fixedsys";
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        lf.lfCharSet = stockIndex == OEM_FIXED_FONT ? OEM_CHARSET : ANSI_CHARSET;
        break;
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
        lf.lfWeight = FW_BOLD;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    }
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

const RealizedFont& Realize(const LOGFONT& logical, int scale) {
    auto& cache = TheCache().fonts;
    Choice choice;
    choice.family = FamilyOf(logical);
    choice.bold = logical.lfWeight >= FW_SEMIBOLD;
    choice.italic = logical.lfItalic != 0;
    choice.strike = CachedStrike(choice.family, logical.lfHeight);
    choice.scale = std::clamp(scale, 1, Screen::maxScale);
    auto& slot = cache[choice.key()];
    if (!slot) slot = Make(choice);
    return *slot;
}

void UseFontFolder(const std::string& folder) {
    FontCache& cache = TheCache();
    cache = FontCache{};
    if (!folder.empty()) cache.folder = folder.back() == '/' ? folder : folder + "/";
}

const LOGFONT& SelectedLogicalFont(const DeviceContext& dc) {
    const Font* font = FindFont(dc.font);
    if (!font) font = FindFont(DefaultFont());
    static const LOGFONT system = StockFontRequest(SYSTEM_FONT);
    return font ? font->logical : system;
}

const RealizedFont& SelectedFont(const DeviceContext& dc) {
    const Screen* screen = TheScreen();
    return Realize(SelectedLogicalFont(dc), screen ? screen->scale() : 1);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf) {
    if (!lplf) return 0;
    Font font{*lplf};
    font.logical.lfFaceName[LF_FACESIZE - 1] = '\0';
    return AddObject(font);
}

HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic,
                        BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision,
                        BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(nHeight);
    lf.lfWidth = static_cast<int16_t>(nWidth);
    lf.lfEscapement = static_cast<int16_t>(nEscapement);
    lf.lfOrientation = static_cast<int16_t>(nOrientation);
    lf.lfWeight = static_cast<int16_t>(fnWeight);
    lf.lfItalic = fbItalic;
    lf.lfUnderline = fbUnderline;
    lf.lfStrikeOut = fbStrikeOut;
    lf.lfCharSet = fbCharSet;
    lf.lfOutPrecision = fbOutputPrecision;
    lf.lfClipPrecision = fbClipPrecision;
    lf.lfQuality = fbQuality;
    lf.lfPitchAndFamily = fbPitchAndFamily;
    if (lpszFace) std::strncpy(lf.lfFaceName, lpszFace, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL WINAPI GetTextMetrics(HDC hDC, TEXTMETRIC FAR* lptm) {
    const DeviceContext* dc = FindDC(hDC);
    if (!dc || !lptm) return FALSE;
    const LOGFONT& logical = SelectedLogicalFont(*dc);
    *lptm = SelectedFont(*dc).metrics;
    lptm->tmUnderlined = logical.lfUnderline ? 1 : 0;
    lptm->tmStruckOut = logical.lfStrikeOut ? 1 : 0;
    return TRUE;
}

int WINAPI GetTextFace(HDC hDC, int cbBuffer, LPSTR lpszFace) {
    const DeviceContext* dc = FindDC(hDC);
    if (!dc || !lpszFace || cbBuffer <= 0) return 0;
    const std::string& name = SelectedFont(*dc).faceName;
    const size_t n = std::min(name.size(), static_cast<size_t>(cbBuffer - 1));
    std::memcpy(lpszFace, name.data(), n);
    lpszFace[n] = '\0';
    return static_cast<int>(n);
}

BOOL WINAPI GetTextExtentPoint(HDC hDC, LPCSTR lpszString, int cbString, SIZE FAR* lpSize) {
    const DeviceContext* dc = FindDC(hDC);
    if (!dc || !lpSize || cbString < 0 || (cbString > 0 && !lpszString)) return FALSE;
    const RealizedFont& font = SelectedFont(*dc);
    lpSize->cx = static_cast<int16_t>(std::min<int64_t>(font.width(lpszString, cbString), INT16_MAX));
    lpSize->cy = font.metrics.tmHeight;
    return TRUE;
}

DWORD WINAPI GetTextExtent(HDC hDC, LPCSTR lpszString, int cbString) {
    SIZE size{};
    if (!GetTextExtentPoint(hDC, lpszString, cbString, &size)) return 0;
    return static_cast<DWORD>(MAKELONG(size.cx, size.cy));
}

}  // extern "C"

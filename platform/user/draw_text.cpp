// DrawText: text laid out in a rectangle, in lines broken at line ends and,
// with DT_WORDBREAK, at blanks; aligned left, centred or right, and in a
// single line also centred or at the bottom vertically; '&' marks the
// next character as a mnemonic, drawn underlined ("&&" is a plain '&')
// unless DT_NOPREFIX; tabs go to the next stop of eight average characters
// with DT_EXPANDTABS (DT_TABSTOP: as many as the high byte of the format
// says). DT_CALCRECT measures and draws nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "gdi/text.h"

namespace {

constexpr int defaultTabChars = 8;

// A run of a line's text between tabs, at `x` from the line's left, with
// the characters that are underlined as mnemonics.
struct Piece {
    int x = 0;
    std::string text;
    std::vector<size_t> underlined;
};

struct Line {
    std::vector<Piece> pieces;
    int width = 0;
};

class Layout {
public:
    Layout(HDC dc, UINT format, int tabChars) : dc_(dc), format_(format) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        tabWidth_ = std::max(1, tabChars * tm.tmAveCharWidth);
        lineHeight_ = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    }

    int lineHeight() const { return lineHeight_; }
    bool prefixes() const { return !(format_ & DT_NOPREFIX); }

    int extent(std::string_view text) const {
        SIZE size{};
        GetTextExtentPoint(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    // The pieces of one line of the program's text, its prefixes taken out.
    Line layOut(std::string_view raw) const {
        Line line;
        line.pieces.emplace_back();
        const bool tabs = (format_ & DT_EXPANDTABS) != 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (tabs && c == '\t') {
                const int x = line.pieces.back().x + extent(line.pieces.back().text);
                line.pieces.emplace_back();
                line.pieces.back().x = (x / tabWidth_ + 1) * tabWidth_;
                continue;
            }
            if (c == '&' && prefixes()) {
                if (i + 1 >= raw.size()) break;  // a '&' at the end marks nothing
                ++i;
                if (raw[i] != '&') line.pieces.back().underlined.push_back(line.pieces.back().text.size());
            }
            line.pieces.back().text += raw[i];
        }
        line.width = line.pieces.back().x + extent(line.pieces.back().text);
        return line;
    }

private:
    HDC dc_;
    UINT format_;
    int tabWidth_ = 1;
    int lineHeight_ = 0;
};

bool IsBlank(char c) { return c == ' '; }

// The line's text broken at blanks into lines no wider than `width`; a word
// wider than that has a line of its own. The blanks at a break go.
void BreakWords(const Layout& layout, std::string_view text, int width, std::vector<Line>& lines) {
    size_t start = 0;
    while (true) {
        size_t end = start;  // the end of the words that fit
        size_t scan = start;
        while (scan < text.size()) {
            size_t next = scan;
            while (next < text.size() && IsBlank(text[next])) ++next;
            while (next < text.size() && !IsBlank(text[next])) ++next;
            if (end > start && layout.layOut(text.substr(start, next - start)).width > width) break;
            end = scan = next;
        }
        lines.push_back(layout.layOut(text.substr(start, end - start)));
        start = end;
        while (start < text.size() && IsBlank(text[start])) ++start;
        if (start >= text.size()) return;
    }
}

std::vector<Line> LinesOf(const Layout& layout, std::string_view text, UINT format, int width) {
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(layout.layOut(text));
        return lines;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view part = text.substr(start, end - start);
        if (format & DT_WORDBREAK)
            BreakWords(layout, part, width, lines);
        else
            lines.push_back(layout.layOut(part));
        if (end >= text.size()) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        if (start >= text.size()) break;  // a line end at the very end starts no line
    }
    return lines;
}

}  // namespace

extern "C" {

int WINAPI DrawText(HDC hDC, LPCSTR lpString, int nCount, RECT FAR* lpRect, UINT uFormat) {
    if (!lpString || !lpRect) return 0;
    TEXTMETRIC probe{};
    if (!GetTextMetrics(hDC, &probe)) return 0;
    const size_t length = nCount < 0 ? std::strlen(lpString) : static_cast<size_t>(nCount);
    const std::string_view text(lpString, length);
    // With DT_TABSTOP the high byte of the format is the tab stop, not flags.
    const int tabChars = (uFormat & DT_TABSTOP) ? std::max(1, int(HIBYTE(uFormat))) : defaultTabChars;
    if (uFormat & DT_TABSTOP) uFormat &= 0xFF;
    const Layout layout(hDC, uFormat, tabChars);
    const int width = lpRect->right - lpRect->left;
    const std::vector<Line> lines = text.empty() ? std::vector<Line>{} : LinesOf(layout, text, uFormat, width);
    const int height = static_cast<int>(lines.size()) * layout.lineHeight();

    if (uFormat & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        lpRect->right = static_cast<int16_t>(lpRect->left + widest);
        lpRect->bottom = static_cast<int16_t>(lpRect->top + height);
        return height;
    }

    int y = lpRect->top;
    if (uFormat & DT_SINGLELINE) {
        if (uFormat & DT_VCENTER)
            y = lpRect->top + (lpRect->bottom - lpRect->top - layout.lineHeight()) / 2;
        else if (uFormat & DT_BOTTOM)
            y = lpRect->bottom - layout.lineHeight();
    }
    const bool clipped = !(uFormat & DT_NOCLIP);
    const UINT options = clipped ? ETO_CLIPPED : 0;
    const UINT align = SetTextAlign(hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (const Line& line : lines) {
        int x = lpRect->left;
        if (uFormat & DT_CENTER)
            x = lpRect->left + (width - line.width) / 2;
        else if (uFormat & DT_RIGHT)
            x = lpRect->right - line.width;
        for (const Piece& piece : line.pieces) {
            const int px = x + piece.x;
            ExtTextOut(hDC, px, y, options, lpRect, piece.text.data(), static_cast<UINT>(piece.text.size()), nullptr);
            for (size_t at : piece.underlined) {
                const int before = layout.extent(std::string_view(piece.text).substr(0, at));
                const int own = layout.extent(std::string_view(piece.text).substr(at, 1));
                platform::gdi::DrawUnderline(hDC, px + before, y, own, clipped ? lpRect : nullptr);
            }
        }
        y += layout.lineHeight();
    }
    SetTextAlign(hDC, align);
    return height;
}

}  // extern "C"

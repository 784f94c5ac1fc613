// Reading a resource script into tokens.
#include "script_lexer.h"

#include <cstdio>

namespace rc {

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Names may hold dots, so that a bare file name (cloud.ico) reads as one name.
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.'; }
// Gives -1 for anything but a hexadecimal digit; callers use the sign as their loop test.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast to unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 is shown as
// 0xE9, not as 0xFFFFFFE9. A space is given by its code too, since the range starts at 0x21.
std::string Describe(char c) {
    if (c >= 0x21 && c <= 0x7E) return std::string("'") + c + "'";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return buffer;
}

}  // namespace

// `text` is kept as a view, so its owner must outlive the lexer; the file name is the lexer's own.
ScriptLexer::ScriptLexer(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

void ScriptLexer::fail(const std::string& message) const { throw CompileError{file_, line_, message}; }

void ScriptLexer::skipSpace(bool inDirective) {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            // The line break stays unread: lex() turns it into the end token of the directive, and
            // the next call outside the directive counts the line.
            if (inDirective) return;
            ++line_;
            ++pos_;
            lineStart_ = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (inDirective && c == '\\' && (at(1, '\n') || (at(1, '\r') && at(2, '\n')))) {
            pos_ += at(1, '\n') ? 2 : 3;  // a continued directive line
            ++line_;
        } else if (c == '/' && at(1, '/')) {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        } else if (c == '/' && at(1, '*')) {
            // An unclosed comment runs to the end of the file, so the message names the line where
            // it began.
            const int startLine = line_;
            pos_ += 2;
            for (;;) {
                if (pos_ >= text_.size()) throw CompileError{file_, startLine, "comment is not closed"};
                if (text_[pos_] == '*' && at(1, '/')) {
                    pos_ += 2;
                    break;
                }
                // Line breaks inside a comment are counted but do not set lineStart_, and they do
                // not end a directive: a comment acts like a blank even when it spans lines.
                if (text_[pos_] == '\n') ++line_;
                ++pos_;
            }
        } else {
            return;
        }
    }
}

void ScriptLexer::skipRestOfLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
}

Token ScriptLexer::next() {
    skipSpace(false);
    // '#' opens a directive only as the first thing on its line, blanks and comments aside.
    // Elsewhere it reaches lex(), which rejects it.
    if (pos_ < text_.size() && text_[pos_] == '#' && lineStart_) return directive();
    lineStart_ = false;
    return lex(false);
}

Token ScriptLexer::directive() {
    Token t;
    t.kind = TokenKind::directive;
    t.line = line_;
    ++pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    t.text = std::string(text_.substr(start, pos_ - start));
    if (t.text == "pragma") {
        skipRestOfLine();
    } else if (t.text == "include") {
        includeName(t);
    } else if (t.text == "define" || t.text == "undef" || t.text == "ifdef" || t.text == "ifndef" || t.text == "else" ||
               t.text == "endif") {
        for (;;) {
            Token arg = lex(true);
            if (arg.kind == TokenKind::end) break;
            t.args.push_back(std::move(arg));
            if (t.text == "define" && t.args.size() == 1 && t.args[0].kind == TokenKind::name && at(0, '(')) {
                fail("#define " + t.args[0].text + " takes no parameters here");
            }
        }
    } else {
        fail("unsupported directive '#" + t.text + "'");
    }
    return t;
}

// #include "file" gives the file's name as the directive's one argument.
// #include <file> gives none: the platform's headers need no reading, the
// names they give a script are built in.
void ScriptLexer::includeName(Token& t) {
    skipSpace(true);
    if (at(0, '<')) {
        skipRestOfLine();
        return;
    }
    if (!at(0, '"')) fail("#include needs a file name in quotes or angle brackets");
    // The name is taken raw, without lex(), so a backslash in it is an ordinary character and not
    // an escape.
    const size_t start = ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') ++pos_;
    if (!at(0, '"')) fail("#include file name is not closed");
    Token name;
    name.kind = TokenKind::string;
    name.line = line_;
    name.text = std::string(text_.substr(start, pos_ - start));
    ++pos_;
    if (name.text.empty()) fail("#include file name is empty");
    if (name.text.find('\0') != std::string::npos) fail("#include file name holds a NUL character");
    t.args.push_back(std::move(name));
    skipSpace(true);
    if (pos_ < text_.size() && text_[pos_] != '\n') fail("unexpected text after the #include file name");
}

Token ScriptLexer::lex(bool inDirective) {
    skipSpace(inDirective);
    Token t;
    t.line = line_;
    if (pos_ >= text_.size() || (inDirective && text_[pos_] == '\n')) {
        t.kind = TokenKind::end;
        return t;
    }
    const char c = text_[pos_];

    if (IsNameStart(c)) {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        t.kind = TokenKind::name;
        t.text = std::string(text_.substr(start, pos_ - start));
        return t;
    }

    if (IsDigit(c)) {
        uint64_t value = 0;
        if (c == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
            pos_ += 2;
            const size_t start = pos_;
            while (pos_ < text_.size() && HexValue(text_[pos_]) >= 0) {
                value = value * 16 + static_cast<uint64_t>(HexValue(text_[pos_++]));
                if (value > 0xFFFFFFFFu) fail("number is too large");
            }
            if (pos_ == start) fail("hexadecimal number without digits");
        } else {
            while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                value = value * 10 + static_cast<uint64_t>(text_[pos_++] - '0');
                if (value > 0xFFFFFFFFu) fail("number is too large");
            }
        }
        while (pos_ < text_.size() &&
               (text_[pos_] == 'L' || text_[pos_] == 'l' || text_[pos_] == 'U' || text_[pos_] == 'u')) {
            ++pos_;
        }
        if (pos_ < text_.size() && IsNameChar(text_[pos_])) fail("malformed number");
        t.kind = TokenKind::number;
        t.value = static_cast<int64_t>(value);
        return t;
    }

    if (c == '"') {
        ++pos_;
        t.kind = TokenKind::string;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                throw CompileError{file_, t.line, "string is not closed"};
            }
            char d = text_[pos_++];
            if (d == '"') {
                if (at(0, '"')) {  // "" stands for one quotation mark
                    t.text += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (d != '\\') {
                t.text += d;
                continue;
            }
            if (pos_ >= text_.size()) fail("string is not closed");
            const char e = text_[pos_++];
            int byte;
            switch (e) {
            case 'n': byte = '\n'; break;
            case 't': byte = '\t'; break;
            case 'r': byte = '\r'; break;
            case 'a': byte = '\a'; break;
            case 'b': byte = '\b'; break;
            case 'f': byte = '\f'; break;
            case 'v': byte = '\v'; break;
            case '\\': byte = '\\'; break;
            case '"': byte = '"'; break;
            case '\'': byte = '\''; break;
            case '?': byte = '?'; break;
            case 'x': {
                int digits = 0;
                byte = 0;
                while (digits < 2 && pos_ < text_.size() && HexValue(text_[pos_]) >= 0) {
                    byte = byte * 16 + HexValue(text_[pos_++]);
                    ++digits;
                }
                if (digits == 0) fail("\\x without hexadecimal digits");
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    byte = e - '0';
                    for (int digits = 1; digits < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7';
                         ++digits) {
                        byte = byte * 8 + (text_[pos_++] - '0');
                    }
                    if (byte > 0xFF) fail("octal escape is beyond one byte");
                } else {
                    fail("unknown escape '\\" + std::string(1, e) + "' in a string");
                }
            }
            if (byte == 0) fail("a string cannot hold a NUL character");
            t.text += static_cast<char>(byte);
        }
        return t;
    }

    switch (c) {
    case ',':
    case '|':
    case '(':
    case ')':
    case '{':
    case '}':
    case '+':
    case '-':
    case '~':
        ++pos_;
        t.kind = TokenKind::punct;
        t.text = std::string(1, c);
        return t;
    default: fail("unexpected " + Describe(c));
    }
}

// Folds ASCII letters alone, whatever the locale; other bytes must match exactly.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace rc

// The tokens of a resource script: names, numbers, strings and punctuation,
// with the script's preprocessor lines (#include, #define, #undef, #ifdef,
// #ifndef, #else, #endif) handed on as directive tokens so that the parser
// can read headers and keep its table of names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resource_model.h"

namespace rc {

enum class TokenKind { end, name, number, string, punct, directive };

struct Token {
    TokenKind kind = TokenKind::end;
    int line = 0;
    std::string text;         // name, string (decoded), directive name, or the punctuation character
    int64_t value = 0;        // number
    std::vector<Token> args;  // directive: the tokens of the rest of its line; for
                              // #include "file" one string, the file's name
};

class ScriptLexer {
public:
    ScriptLexer(std::string_view text, std::string file);
    // The next token; throws CompileError on malformed text.
    Token next();

private:
    Token lex(bool inDirective);
    Token directive();
    void includeName(Token& t);
    // Skips blanks and comments; in a directive stops before a line break.
    void skipSpace(bool inDirective);
    void skipRestOfLine();
    [[noreturn]] void fail(const std::string& message) const;
    bool at(size_t offset, char c) const { return pos_ + offset < text_.size() && text_[pos_ + offset] == c; }

    std::string_view text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
    bool lineStart_ = true;
};

// Two words of a script or a module definition are the same ignoring case.
bool SameWord(std::string_view a, std::string_view b);

}  // namespace rc

// A module definition is a list of statements, one a line, ';' starting a
// comment. Only NAME and DESCRIPTION matter here; the statements about
// segments, stack, heap and the loader describe the original's executable
// format and are read past. EXPORTS, IMPORTS and SEGMENTS are followed by
// lines of entries, which are read past too.
#include "module_definition.h"
#include "script_lexer.h"

#include <vector>

namespace rc {

namespace {

// '\r' is a blank, so lines ending in CR LF read the same as lines ending in LF. '\n' is absent
// because the text is cut into lines beforehand.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

const char* const kIgnoredStatements[] = {"EXETYPE",   "STUB",     "CODE",     "DATA",      "HEAPSIZE",
                                          "STACKSIZE", "PROTMODE", "REALMODE", "APPLOADER", "OLD"};
const char* const kEntryLists[] = {"EXPORTS", "IMPORTS", "SEGMENTS"};

bool OneOf(std::string_view word, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (SameWord(word, list[i])) return true;
    }
    return false;
}

// Reads one line from left to right. It holds a view of the line and a reference to the file's
// name, so neither may go away while the reader is in use.
class LineReader {
public:
    LineReader(std::string_view line, const std::string& file, int number)
        : line_(line), file_(file), number_(number) {}

    [[noreturn]] void fail(const std::string& message) const { throw CompileError{file_, number_, message}; }

    void skipBlanks() {
        while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    }
    // Moves past blanks before it looks, which is why it is not const. A comment counts as the end
    // of the line.
    bool atEnd() {
        skipBlanks();
        return pos_ >= line_.size() || line_[pos_] == ';';
    }
    // Gives an empty view when a blank or the line's end is all that remains; the caller decides
    // whether that is a mistake. A ';' ends the word even without a blank before it.
    std::string_view word() {
        skipBlanks();
        const size_t start = pos_;
        while (pos_ < line_.size() && !IsBlank(line_[pos_]) && line_[pos_] != ';') ++pos_;
        return line_.substr(start, pos_ - start);
    }
    // 'text' or "text"; the quotation mark doubled stands for itself.
    std::string quoted() {
        skipBlanks();
        if (pos_ >= line_.size() || (line_[pos_] != '\'' && line_[pos_] != '"')) {
            fail("DESCRIPTION needs its text in quotes");
        }
        // The closing mark must match the opening one, so the other kind may stand inside the
        // text, and so may ';'.
        const char quote = line_[pos_++];
        std::string text;
        for (;;) {
            if (pos_ >= line_.size()) fail("DESCRIPTION text is not closed");
            char c = line_[pos_++];
            if (c == quote) {
                // 'it''s' gives it's: the first mark of the pair is consumed above, the second
                // here.
                if (pos_ < line_.size() && line_[pos_] == quote) {
                    text += quote;
                    ++pos_;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

private:
    std::string_view line_;
    const std::string& file_;
    int number_;
    size_t pos_ = 0;
};

}  // namespace

ModuleDefinition ParseModuleDefinition(std::string_view text, const std::string& file) {
    ModuleDefinition def;
    bool haveName = false, haveDescription = false, inEntries = false;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // A last line without a line break moves pos to the end of the text, which ends the loop
        // after that line.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++number;

        LineReader reader(line, file, number);
        // Past this test the line holds something other than a comment, so the keyword below is
        // not empty.
        if (reader.atEnd()) continue;
        const std::string_view keyword = reader.word();
        if (SameWord(keyword, "NAME") || SameWord(keyword, "LIBRARY")) {
            if (haveName) reader.fail("the module's name is given twice");
            // Whatever follows the name on its line is not looked at.
            def.name = std::string(reader.word());
            if (def.name.empty()) reader.fail(std::string(keyword) + " needs the module's name");
            haveName = true;
            inEntries = false;
        } else if (SameWord(keyword, "DESCRIPTION")) {
            if (haveDescription) reader.fail("DESCRIPTION is given twice");
            def.description = reader.quoted();
            if (!reader.atEnd()) reader.fail("unexpected text after the DESCRIPTION");
            haveDescription = true;
            inEntries = false;
        } else if (OneOf(keyword, kIgnoredStatements, std::size(kIgnoredStatements))) {
            inEntries = false;
        } else if (OneOf(keyword, kEntryLists, std::size(kEntryLists))) {
            // Lines that begin with no known keyword are accepted from here until one of the other
            // statements clears the flag. Keywords are tested first, so a statement ends the list
            // without any closing word.
            inEntries = true;
        } else if (!inEntries) {
            reader.fail("unknown statement '" + std::string(keyword) + "'");
        }
    }
    if (!haveName) throw CompileError{file, number == 0 ? 1 : number, "the module definition has no NAME"};
    return def;
}

}  // namespace rc

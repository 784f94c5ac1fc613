// The grammar of resource scripts, as far as the programs use it.
//
// Of the preprocessor it knows what headers of resource numbers use:
// #define NAME VALUE, #undef, #ifdef, #ifndef, #else, #endif, and
// #include "file", read relative to the file that includes it. Such a
// header holds preprocessor lines only. #include <file> is passed over: the
// names of the platform's headers are built in.
//
// Every control statement implies a class and a default style, and always
// WS_CHILD | WS_VISIBLE. A style given after the coordinates is added to the
// default; NOT name takes a style away, the default's included. The parser
// keeps no recursion that the input could deepen without bound: blocks do
// not nest, and parentheses are limited.
#include "script_parser.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>

#include "script_lexer.h"
#include "style_names.h"

namespace rc {

namespace {

// Each open parenthesis costs one more round of expression, unary and primary on the stack, so
// this bound keeps the input from choosing the stack's depth. Thirty-two nested parentheses are
// read and the thirty-third is refused.
constexpr int kMaxParenthesisDepth = 32;
// Headers including headers: deep enough for any real use, and an end to a
// header that includes itself.
constexpr size_t kMaxIncludeDepth = 16;

// Changes the letters a to z only and leaves every other byte alone, so the result does not depend
// on the locale.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// What a control statement implies.
struct ControlKind {
    // Matched against a whole word ignoring case, so PUSHBUTTON does not catch DEFPUSHBUTTON and
    // the order of the table does not matter.
    const char* keyword;
    const char* className;
    uint32_t style;
    // When true, a quoted text and a comma come before the control id. When false, the statement
    // begins with the id and the control's text stays empty.
    bool hasText;
};

const ControlKind kControlKinds[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, true},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
    {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, false},
    // The combo box's kind is a number in its low bits, not a flag, so its
    // default (a simple combo box) stands only when no style is given:
    // CBS_SIMPLE added to CBS_DROPDOWN would make a drop-down list.
    {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
};

// The spellings that genericControl puts in place of a class name that matches ignoring case. A
// class that is not in this list keeps the script's own spelling.
const char* const kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// Words that may stand between a resource type and its contents. memoryOptions passes over them
// and nothing of them reaches the result.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                      "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

// The base of every control's style. It goes in before the script's own style is read, so that NOT
// WS_VISIBLE in the script can still take a part of it away.
constexpr uint32_t kChildStyle = WS_CHILD | WS_VISIBLE;
// A dialog without a STYLE statement.
constexpr uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Keeps the slash, so that a file name can be appended directly: "res/app.rc" gives "res/",
// "/app.rc" gives "/", and "app.rc" gives an empty string, which leaves a relative name as it is.
std::string DirectoryOf(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// A #ifdef or #ifndef and its lines up to the #endif.
struct Conditional {
    int line = 0;                // of the #ifdef or #ifndef
    // Fixed when the conditional opens. It carries the state of all outer conditionals inwards, so
    // that looking at the innermost one is enough, and an #else inside a skipped block cannot
    // switch reading back on.
    bool enclosingTaken = true;  // the lines around it are read
    bool condition = false;
    bool inElse = false;
    bool taken() const { return enclosingTaken && (inElse ? !condition : condition); }
};

// A file being read: the script, or a header that it includes.
struct Source {
    // Copies the content first and then gives the lexer a view of that copy, not of the caller's
    // text. Members are initialised in the order of their declaration, so `text` has to stay
    // declared before `lexer`.
    Source(std::string_view content, const std::string& name, bool isHeader)
        : text(content), lexer(text, name), file(name), directory(DirectoryOf(name)), header(isHeader) {}
    // A copy's lexer would still view the text of the original. For the same reason the parser
    // holds each Source through a unique_ptr: when the vector of sources grows, only the pointers
    // move and the views stay valid.
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::string text;
    ScriptLexer lexer;  // reads `text`
    std::string file;
    std::string directory;
    bool header;
    std::vector<Conditional> conditionals;  // open ones, innermost last
};

// A recursive descent parser with one token of lookahead, `tok_`. Each method for a piece of the
// grammar starts with `tok_` on the first token of its piece and leaves it on the first token
// after it. A mistake throws CompileError, and there is no recovery from it.
class Parser {
public:
    Parser(std::string_view text, const std::string& file, const FileLoader& load) : load_(load) {
        sources_.push_back(std::make_unique<Source>(text, file, false));
        // Loads the first token, on which parse relies. Directives at the top of the script are
        // handled here already, so a missing header is reported by the constructor.
        advance();
    }

    ResourceScript parse() {
        while (tok_.kind != TokenKind::end) {
            // Tested before an id is read, because a string table has none. Otherwise the word
            // STRINGTABLE would be taken for the name of a resource.
            if (isWord("STRINGTABLE")) {
                advance();
                stringTable();
                continue;
            }
            if (tok_.kind != TokenKind::name && tok_.kind != TokenKind::number) {
                fail("expected a resource statement");
            }
            // Kept for a report of a duplicate: by the time the id is claimed, `tok_` has moved on
            // and may be on a later line.
            const int line = tok_.line;
            ResourceId id = resourceId();
            if (isWord("ICON")) {
                advance();
                icon(std::move(id), line);
            } else if (isWord("DIALOG")) {
                advance();
                dialog(std::move(id), line);
            } else if (tok_.kind == TokenKind::name) {
                fail("unsupported resource type '" + tok_.text + "'");
            } else {
                fail("expected a resource type");
            }
        }
        // Moves the result out, so parse can be called once only.
        return std::move(script_);
    }

private:
    // ------------------------------------------------------------ tokens

    // The next token of the script. Directives are dealt with on the way,
    // headers read through, and lines that a conditional leaves out passed
    // over; so when it returns, the script is the file being read.
    void advance() {
        for (;;) {
            // Looked up afresh in each round, because an #include adds a source and the end of a
            // header destroys the current one.
            Source& source = *sources_.back();
            Token t = source.lexer.next();
            if (t.kind == TokenKind::directive) {
                handleDirective(t);
                continue;
            }
            if (t.kind == TokenKind::end) {
                // Conditionals belong to the file that opens them. A header can neither leave one
                // open for its includer nor close one of the includer's.
                if (!source.conditionals.empty()) {
                    failAt(source.conditionals.back().line, "#ifdef or #ifndef is not closed with #endif");
                }
                // The end of a header is not the end of the script. Reading goes on in the
                // includer just after its #include line, while the names defined by the header
                // stay in the parser.
                if (source.header) {
                    sources_.pop_back();
                    continue;
                }
            } else if (skipping()) {
                continue;
            } else if (source.header) {
                failAt(t.line, "a header holds only preprocessor lines, but found " + Describe(t));
            }
            // Reached only by a token of the script itself or by its end. `tok_` keeps its old
            // value while directives are handled, which is why they report their own line with
            // failAt and do not use fail.
            tok_ = std::move(t);
            return;
        }
    }

    // Only conditionals of the current file count. That is enough for a header, since an #include
    // is acted on only where lines are being taken.
    bool skipping() const {
        const std::vector<Conditional>& open = sources_.back()->conditionals;
        return !open.empty() && !open.back().taken();
    }

    // Mistakes are told in the file being read: inside a directive, the
    // header that holds it; anywhere else, the script.
    [[noreturn]] void fail(const std::string& message) const { failAt(tok_.line, message); }
    [[noreturn]] void failAt(int line, const std::string& message) const {
        throw CompileError{sources_.back()->file, line, message};
    }

    // The kind is checked too, so a quoted "END" in a string table is text and does not close the
    // table.
    bool isWord(const char* word) const { return tok_.kind == TokenKind::name && SameWord(tok_.text, word); }
    bool isPunct(char c) const { return tok_.kind == TokenKind::punct && tok_.text[0] == c; }
    bool isBegin() const { return isWord("BEGIN") || isPunct('{'); }
    bool isEnd() const { return isWord("END") || isPunct('}'); }

    static std::string Describe(const Token& t) {
        switch (t.kind) {
        case TokenKind::end: return "the end of the file";
        case TokenKind::string: return "a string";
        case TokenKind::number: return "the number " + std::to_string(t.value);
        default: return "'" + t.text + "'";
        }
    }
    std::string describe() const { return Describe(tok_); }

    void expectPunct(char c) {
        if (!isPunct(c)) fail(std::string("expected '") + c + "' but found " + describe());
        advance();
    }

    void expectBegin(const char* what) {
        if (!isBegin()) fail(std::string("expected BEGIN or '{' to open ") + what + " but found " + describe());
        advance();
    }

    std::string quoted(const char* what) {
        if (tok_.kind != TokenKind::string)
            fail(std::string("expected ") + what + " in quotes but found " + describe());
        // The text has to be moved out before advance, which overwrites `tok_`.
        std::string s = std::move(tok_.text);
        advance();
        return s;
    }

    // Stops at the first word that is not an option and leaves it as the current token, because it
    // may be the start of the contents: an unquoted icon file, or a defined name used as a
    // coordinate.
    void memoryOptions() {
        while (tok_.kind == TokenKind::name) {
            bool known = false;
            for (const char* o : kMemoryOptions) known = known || SameWord(tok_.text, o);
            if (!known) return;
            advance();
        }
    }

    // ------------------------------------------------------- directives

    void handleDirective(const Token& d) {
        // These four are handled even in skipped lines. A nested #ifdef there must still be
        // counted, or its #endif would close the outer conditional too early.
        if (d.text == "ifdef" || d.text == "ifndef" || d.text == "else" || d.text == "endif") {
            conditional(d);
            return;
        }
        // From here on a directive has effects, so one in lines left out must do nothing: neither
        // define a name nor load a header.
        if (skipping()) return;
        if (d.text == "include") {
            include(d);
            return;
        }
        // Any other directive is passed over without an error.
        if (d.text != "define" && d.text != "undef") return;
        const std::string& name = directiveName(d);
        if (d.text == "undef") {
            if (d.args.size() > 1) failAt(d.line, "unexpected " + Describe(d.args[1]) + " after #undef " + name);
            // A name is in `defines_` or in `namesWithoutValue_`, never in both, so #undef clears
            // both. Erasing an unknown name does nothing, and the built-in style names are not
            // touched.
            defines_.erase(name);
            namesWithoutValue_.erase(name);
            return;
        }
        // A name defined without a value (an include guard) can be tested,
        // not used.
        if (d.args.size() == 1) {
            // Drops an earlier value: after #define ID 5 and then #define ID, the name is still
            // defined but no longer stands for 5.
            defines_.erase(name);
            namesWithoutValue_.insert(name);
            return;
        }
        // Evaluate the value now, with the names known so far.
        ExpressionReader reader(*this, d.args, 1, d.line);
        // Stores the number, not the tokens. After #define A 5 and #define B A + 1, B is 6 and
        // stays 6 if A is redefined later. It also means that a definition cannot refer to itself
        // endlessly. Reading starts at argument 1, since argument 0 is the name.
        int64_t value = reader.read();
        namesWithoutValue_.erase(name);
        defines_[name] = value;
    }

    const std::string& directiveName(const Token& d) const {
        if (d.args.empty() || d.args[0].kind != TokenKind::name) failAt(d.line, "#" + d.text + " needs a name");
        return d.args[0].text;
    }

    void conditional(const Token& d) {
        std::vector<Conditional>& open = sources_.back()->conditionals;
        if (d.text == "ifdef" || d.text == "ifndef") {
            const std::string& name = directiveName(d);
            if (d.args.size() > 1)
                failAt(d.line, "unexpected " + Describe(d.args[1]) + " after #" + d.text + " " + name);
            Conditional c;
            c.line = d.line;
            // Has to be worked out before the push, while the innermost conditional is still the
            // enclosing one.
            c.enclosingTaken = !skipping();
            // Comparing the two truths covers both directives. For #ifndef with an unknown name,
            // false == false gives true and the lines are read; for #ifdef with the same name,
            // false == true gives false.
            c.condition = isDefined(name) == (d.text == "ifdef");
            open.push_back(c);
            return;
        }
        if (open.empty()) failAt(d.line, "#" + d.text + " without #ifdef or #ifndef");
        if (!d.args.empty()) failAt(d.line, "unexpected " + Describe(d.args[0]) + " after #" + d.text);
        if (d.text == "endif") {
            open.pop_back();
            return;
        }
        if (open.back().inElse)
            failAt(d.line, "a second #else for the #ifdef or #ifndef of line " + std::to_string(open.back().line));
        // Only the flag changes. taken() then uses the opposite of the condition, but still gives
        // false if the enclosing lines are skipped.
        open.back().inElse = true;
    }

    // Asks whether the name is known, not what it stands for, so a name whose value is 0 counts as
    // defined. Built-in style names count as well, so #ifndef WS_CHILD leaves its lines out if
    // that name is in the table.
    bool isDefined(const std::string& name) const {
        return defines_.count(name) != 0 || namesWithoutValue_.count(name) != 0 || LookUpStyleName(name);
    }

    void include(const Token& d) {
        if (d.args.empty()) return;  // #include <file>
        const std::string& name = d.args[0].text;
        // The script itself is one of the sources, so sixteen headers may be open at once and the
        // seventeenth is refused. A header that includes itself without a guard ends here.
        if (sources_.size() > kMaxIncludeDepth) failAt(d.line, "#include \"" + name + "\" is nested too deeply");
        // Relative to the file that holds the directive: "more.h" included from "sub/ids.h" is
        // looked for as "sub/more.h". A name that starts with a slash is used as it is.
        const std::string path = name[0] == '/' ? name : sources_.back()->directory + name;
        std::optional<std::string> text = load_ ? load_(path) : std::nullopt;
        if (!text) failAt(d.line, "cannot read header file '" + path + "'");
        // Nothing is read yet. The loop in advance takes its next token from the new last source,
        // which reads the header through before the includer goes on.
        sources_.push_back(std::make_unique<Source>(*text, path, true));
    }

    // ------------------------------------------------------ expressions

    // Reads an expression from a token sequence: the parser's own tokens, or
    // the tokens of a #define line.
    class ExpressionReader {
    public:
        // Keeps a pointer to the tokens, so the vector must outlive the reader. Errors are
        // reported on the given line, the one of the directive.
        ExpressionReader(Parser& parser, const std::vector<Token>& tokens, size_t first, int line)
            : parser_(parser), tokens_(&tokens), index_(first), line_(line) {}
        // Reads through the parser's `tok_`, so the expression may run over several lines and an
        // error is told on the line of the current token.
        explicit ExpressionReader(Parser& parser) : parser_(parser), line_(0) {}

        int64_t read(int64_t base = 0) {
            int64_t value = expression(base, 0);
            // A #define has to be used up to the end of its line. In the script itself, whatever
            // follows the expression, such as a comma or a quoted text, is left in `tok_` for the
            // caller.
            if (tokens_ != nullptr && index_ < tokens_->size()) {
                parser_.failAt(line_, "unexpected '" + current().text + "' after the value");
            }
            return value;
        }

    private:
        const Token& current() const { return tokens_ != nullptr ? (*tokens_)[index_] : parser_.tok_; }
        bool atEnd() const {
            return tokens_ != nullptr ? index_ >= tokens_->size() : parser_.tok_.kind == TokenKind::end;
        }
        void next() {
            if (tokens_ != nullptr) {
                ++index_;
            } else {
                parser_.advance();
            }
        }
        bool isPunct(char c) const { return !atEnd() && current().kind == TokenKind::punct && current().text[0] == c; }
        bool isNot() const { return !atEnd() && current().kind == TokenKind::name && SameWord(current().text, "NOT"); }
        int line() const { return tokens_ != nullptr ? line_ : parser_.tok_.line; }
        [[noreturn]] void fail(const std::string& message) const { parser_.failAt(line(), message); }

        // terms joined by |, + and -, applied in order to `base`; NOT x
        // clears x's bits from what has been gathered so far.
        int64_t expression(int64_t base, int depth) {
            // Starting from `base` is what lets NOT take away a default. With the child base
            // 0x50000000, NOT WS_VISIBLE | WS_DISABLED first clears 0x10000000, giving 0x40000000,
            // and then adds 0x08000000, giving 0x48000000.
            int64_t value = base;
            // Joins the first term to the base, so a style named first is added to the default.
            char op = '|';
            for (;;) {
                if (isNot()) {
                    next();
                    value &= ~unary(depth);
                } else {
                    int64_t v = unary(depth);
                    // The operators have no precedence and are applied from left to right: 1 | 1 +
                    // 1 is (1 | 1) + 1 = 2, where C would give 3.
                    value = op == '|' ? (value | v) : op == '+' ? value + v : value - v;
                }
                if (isPunct('|') || isPunct('+') || isPunct('-')) {
                    op = current().text[0];
                    next();
                    continue;
                }
                return value;
            }
        }

        int64_t unary(int depth) {
            // Signs are gathered in a loop, never by recursion.
            std::vector<char> signs;
            while (isPunct('-') || isPunct('~')) {
                signs.push_back(current().text[0]);
                next();
                if (signs.size() > 64) fail("too many signs");
            }
            int64_t v = primary(depth);
            // The sign nearest to the value is applied first, hence the reverse order. For -~5 the
            // value goes from 5 to -6 and then to 6.
            for (auto it = signs.rbegin(); it != signs.rend(); ++it) v = *it == '-' ? -v : ~v;
            // Everything stays within 32 bits, as the resource compiler's
            // arithmetic does.
            return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        }

        int64_t primary(int depth) {
            if (atEnd()) fail("expected a value but found the end");
            const Token& t = current();
            if (t.kind == TokenKind::number) {
                // Copied before next(), because `t` may refer to the parser's `tok_`, which next()
                // overwrites. The branch for names looks its value up first for the same reason.
                int64_t v = t.value;
                next();
                return v;
            }
            if (t.kind == TokenKind::name) {
                std::optional<int64_t> v = parser_.lookUp(t.text);
                if (!v && parser_.namesWithoutValue_.count(t.text) != 0) {
                    fail("'" + t.text + "' is defined without a value");
                }
                if (!v) fail("unknown name '" + t.text + "'");
                next();
                return *v;
            }
            if (isPunct('(')) {
                if (depth >= kMaxParenthesisDepth) fail("parentheses nested too deeply");
                next();
                // A group starts from 0 and not from the outer base. NOT inside parentheses
                // therefore clears only bits gathered in that group: (NOT WS_VISIBLE) is 0 and
                // leaves a default style unchanged.
                int64_t v = expression(0, depth + 1);
                if (!isPunct(')')) fail("expected ')'");
                next();
                return v;
            }
            fail("expected a value but found " +
                 (t.kind == TokenKind::string ? std::string("a string") : "'" + t.text + "'"));
        }

        Parser& parser_;
        const std::vector<Token>* tokens_ = nullptr;
        size_t index_ = 0;
        int line_;
    };

    // The script's own definitions come first, so a #define can replace a built-in style name.
    std::optional<int64_t> lookUp(const std::string& name) const {
        auto it = defines_.find(name);
        if (it != defines_.end()) return it->second;
        if (std::optional<uint32_t> v = LookUpStyleName(name)) return static_cast<int64_t>(*v);
        return std::nullopt;
    }

    int64_t expression(int64_t base = 0) {
        ExpressionReader reader(*this);
        return reader.read(base);
    }

    int64_t ranged(int64_t low, int64_t high, const char* what) {
        // Taken before the expression is read, since afterwards `tok_` is already the token behind
        // it.
        const int line = tok_.line;
        int64_t v = expression();
        // Checked at full width, before the callers narrow the result. A coordinate of 70000 is
        // refused here, where a bare cast to int16_t would turn it into 4464.
        if (v < low || v > high) {
            failAt(line, std::string(what) + " " + std::to_string(v) + " is out of range " + std::to_string(low) +
                             ".." + std::to_string(high));
        }
        return v;
    }

    int16_t coordinate() { return static_cast<int16_t>(ranged(-32768, 32767, "coordinate")); }
    // Accepts an id written as signed or as unsigned and stores the same 16 bits for both: -1 and
    // 65535 each become -1.
    int16_t controlId() { return static_cast<int16_t>(static_cast<uint16_t>(ranged(-32768, 65535, "control id"))); }
    uint32_t styleExpression(uint32_t base) { return static_cast<uint32_t>(expression(base)); }

    // -------------------------------------------------------- resources

    ResourceId resourceId() {
        ResourceId id;
        if (tok_.kind == TokenKind::number ||
            (tok_.kind == TokenKind::name &&
             (defines_.count(tok_.text) != 0 || namesWithoutValue_.count(tok_.text) != 0))) {
            // Starts at 1 because a number of 0 marks an id that is a name; claim and Describe
            // both tell the two apart by it.
            int64_t v = ranged(1, 65535, "resource number");
            id.number = static_cast<uint16_t>(v);
            return id;
        }
        id.name = Upper(tok_.text);  // resource names are matched ignoring case
        advance();
        return id;
    }

    static std::string Describe(const ResourceId& id) { return id.number != 0 ? std::to_string(id.number) : id.name; }

    void claim(std::set<std::string>& taken, const ResourceId& id, const char* kind, int line) {
        // The "#" keeps numbers apart from names in the one set. Names arrive in upper case, so
        // "app" and "APP" count as the same resource.
        const std::string key = id.number != 0 ? "#" + std::to_string(id.number) : id.name;
        if (!taken.insert(key).second) failAt(line, std::string(kind) + " " + Describe(id) + " is defined twice");
    }

    void stringTable() {
        memoryOptions();
        expectBegin("the string table");
        while (!isEnd()) {
            if (tok_.kind == TokenKind::end) fail("string table is not closed with END");
            const int line = tok_.line;
            // The id is an expression that ends at the comma or at the quoted text, so the comma
            // between the two may be left out.
            const auto id = static_cast<uint16_t>(ranged(0, 65535, "string id"));
            if (isPunct(',')) advance();
            std::string text = quoted("the string's text");
            // The set belongs to the parser and not to this call, so an id may appear only once in
            // all string tables of the script together.
            if (!stringIds_.insert(id).second) failAt(line, "string " + std::to_string(id) + " is defined twice");
            script_.strings.push_back({id, std::move(text)});
        }
        advance();
    }

    void icon(ResourceId id, int line) {
        claim(iconIds_, id, "icon", line);
        memoryOptions();
        IconEntry entry;
        entry.id = std::move(id);
        if (tok_.kind == TokenKind::string || tok_.kind == TokenKind::name) {
            entry.file = tok_.text;
        } else {
            fail("expected the icon's file name");
        }
        const int fileLine = tok_.line;
        advance();
        // The first source is the script, so the icon's file is looked for beside it. An absolute
        // name is used unchanged.
        const std::string& directory = sources_.front()->directory;
        const std::string path = (!entry.file.empty() && entry.file[0] == '/') ? entry.file : directory + entry.file;
        // An empty loader is handled like a file that cannot be read.
        std::optional<std::string> data = load_ ? load_(path) : std::nullopt;
        if (!data) failAt(fileLine, "cannot read icon file '" + path + "'");
        checkIcon(*data, path, fileLine);
        entry.data = std::move(*data);
        script_.icons.push_back(std::move(entry));
    }

    // An icon file: a directory of images (reserved 0, type 1, a count) and
    // that many 16-byte entries, each pointing at its image inside the file.
    void checkIcon(const std::string& data, const std::string& path, int line) {
        // Reads two bytes, the low one first. The cast to uint8_t matters where char is signed:
        // without it a byte of 0xFF would widen to 0xFFFFFFFF and fill the upper bits.
        auto word = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8);
        };
        auto dword = [&](size_t at) { return word(at) | (word(at + 2) << 16); };
        const std::string bad = "'" + path + "' is not an icon file";
        // The size is tested first, so that the header's three words are read only if they are
        // there.
        if (data.size() < 6 || word(0) != 0 || word(2) != 1 || word(4) == 0) failAt(line, bad);
        const size_t count = word(4);
        // With one image the file needs at least 6 + 16 = 22 bytes. This must hold before the loop
        // below reads the entries.
        if (data.size() < 6 + 16 * count) failAt(line, bad + " (its directory is cut short)");
        for (size_t i = 0; i < count; ++i) {
            // Bytes 8 to 11 of an entry hold the image's size and bytes 12 to 15 its offset. Both
            // are widened to 64 bits so that their sum cannot wrap: in 32 bits, 0xFFFFFFFF + 2
            // would be 1 and pass the test.
            const uint64_t size = dword(6 + 16 * i + 8), offset = dword(6 + 16 * i + 12);
            if (size == 0 || offset + size > data.size()) failAt(line, bad + " (an image lies outside the file)");
        }
    }

    void dialog(ResourceId id, int line) {
        claim(dialogIds_, id, "dialog", line);
        DialogEntry d;
        d.id = std::move(id);
        memoryOptions();
        d.x = coordinate();
        expectPunct(',');
        d.y = coordinate();
        expectPunct(',');
        d.cx = coordinate();
        expectPunct(',');
        d.cy = coordinate();

        bool hasStyle = false, hasCaption = false;
        uint32_t style = 0;
        // The statements may come in any order and may be repeated, in which case the last one
        // counts. The loop ends only at BEGIN or '{'; the end of the file lands in the last branch
        // and is reported.
        while (!isBegin()) {
            if (isWord("STYLE")) {
                advance();
                // Starts from 0, so a STYLE statement replaces the default dialog style and does
                // not add to it.
                style = styleExpression(0);
                hasStyle = true;
            } else if (isWord("CAPTION")) {
                advance();
                d.caption = quoted("the caption");
                // Set for an empty caption too, so CAPTION "" still brings the title bar.
                hasCaption = true;
            } else if (isWord("FONT")) {
                advance();
                d.fontSize = static_cast<uint16_t>(ranged(1, 65535, "font size"));
                expectPunct(',');
                d.fontName = quoted("the font name");
                d.hasFont = true;
            } else if (tok_.kind == TokenKind::name) {
                fail("unsupported dialog statement '" + tok_.text + "'");
            } else {
                fail("expected BEGIN or '{' to open the dialog's controls but found " + describe());
            }
        }
        // As the resource compiler has it: a caption brings a title bar, a
        // font brings DS_SETFONT.
        d.style = (hasStyle ? style : kDefaultDialogStyle) | (hasCaption ? static_cast<uint32_t>(WS_CAPTION) : 0u) |
                  (d.hasFont ? static_cast<uint32_t>(DS_SETFONT) : 0u);
        advance();
        while (!isEnd()) {
            if (tok_.kind == TokenKind::end) fail("dialog is not closed with END");
            d.controls.push_back(control());
        }
        advance();
        script_.dialogs.push_back(std::move(d));
    }

    // --------------------------------------------------------- controls

    ControlEntry control() {
        if (tok_.kind != TokenKind::name) fail("expected a control statement but found " + describe());
        if (isWord("CONTROL")) {
            advance();
            return genericControl();
        }
        if (isWord("ICON")) {
            advance();
            return iconControl();
        }
        // CONTROL and ICON are handled above because their operands come in another order; the
        // rest differ only in what the table says.
        for (const ControlKind& kind : kControlKinds) {
            if (!isWord(kind.keyword)) continue;
            advance();
            ControlEntry c;
            c.className = kind.className;
            if (kind.hasText) {
                c.text = quoted("the control's text");
                expectPunct(',');
            }
            c.id = controlId();
            expectPunct(',');
            place(c);
            const bool comboBox = c.className == "COMBOBOX";
            if (isPunct(',')) {
                advance();
                // For a combo box this leaves out the whole default, WS_TABSTOP included, so a
                // script that gives a style must name the tab stop itself. The other kinds keep
                // their default and add to it.
                c.style = styleExpression(kChildStyle | (comboBox ? 0u : kind.style));
                extendedStyle();
            } else {
                c.style = kChildStyle | kind.style;
            }
            return c;
        }
        fail("unknown control statement '" + tok_.text + "'");
    }

    void place(ControlEntry& c) {
        c.x = coordinate();
        expectPunct(',');
        c.y = coordinate();
        expectPunct(',');
        c.cx = coordinate();
        expectPunct(',');
        c.cy = coordinate();
    }

    // An extended style may follow; our windows have no use for it.
    void extendedStyle() {
        if (!isPunct(',')) return;
        advance();
        // The value is dropped, but its tokens have to be read, or the next control statement
        // would seem to start at the comma.
        expression();
    }

    // The class and style come before the coordinates here, unlike in the keyword statements, and
    // no class default is added: apart from the child style, the script must name every style it
    // wants.
    ControlEntry genericControl() {
        ControlEntry c;
        c.text = quoted("the control's text");
        expectPunct(',');
        c.id = controlId();
        expectPunct(',');
        if (tok_.kind == TokenKind::string || tok_.kind == TokenKind::name) {
            c.className = tok_.text;
            for (const char* known : kPredefinedClasses) {
                if (SameWord(c.className, known)) c.className = known;
            }
            advance();
        } else {
            fail("expected the control's class but found " + describe());
        }
        expectPunct(',');
        c.style = styleExpression(kChildStyle);
        expectPunct(',');
        place(c);
        extendedStyle();
        return c;
    }

    ControlEntry iconControl() {
        ControlEntry c;
        c.className = "STATIC";
        if (tok_.kind == TokenKind::string || tok_.kind == TokenKind::name) {
            c.text = tok_.text;
        } else if (tok_.kind == TokenKind::number) {
            // An icon given by number is kept as text, 5 as "#5", the form in which Windows
            // accepts a resource number where a name is expected.
            c.text = "#" + std::to_string(tok_.value);
        } else {
            fail("expected the icon's name but found " + describe());
        }
        advance();
        expectPunct(',');
        c.id = controlId();
        expectPunct(',');
        c.x = coordinate();
        expectPunct(',');
        c.y = coordinate();
        // Set before the optional part, because it is both the final style when none is given and
        // the base to which a given one is added.
        c.style = kChildStyle | SS_ICON;
        if (isPunct(',')) {  // the size, which an icon ignores, then a style
            advance();
            c.cx = coordinate();
            expectPunct(',');
            c.cy = coordinate();
            if (isPunct(',')) {
                advance();
                c.style = styleExpression(c.style);
            }
        }
        return c;
    }

    std::vector<std::unique_ptr<Source>> sources_;  // the script first, the header being read last
    // Held by reference, so the loader has to outlive the parser. ParseScript sees to that by
    // keeping the parser within the call.
    const FileLoader& load_;
    Token tok_;
    // Finished values, shared by the script and its headers; this is how numbers defined in a
    // header reach the script.
    std::map<std::string, int64_t> defines_;
    std::set<std::string> namesWithoutValue_;
    std::set<uint16_t> stringIds_;
    std::set<std::string> iconIds_, dialogIds_;
    ResourceScript script_;
};

}  // namespace

// Returns a complete script or throws CompileError, so a caller never gets a result that is only
// half read.
ResourceScript ParseScript(std::string_view text, const std::string& file, const FileLoader& load) {
    Parser parser(text, file, load);
    return parser.parse();
}

}  // namespace rc

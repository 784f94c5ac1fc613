// The text of one profile (INI) file, read and edited line by line.
//
// An edit touches only the lines it must: every other byte of the file, its
// comments, blank lines, unknown keys, line endings and a last line without
// a newline, stays as it was. Any bytes may stand in the text; nothing here
// assumes a terminator or a bounded line length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

class ProfileText {
public:
    explicit ProfileText(std::string text);

    const std::string& text() const { return text_; }

    // The trimmed value of the first matching key in the first matching
    // section; names match ignoring case. Valid until the next edit.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // The keys of the first matching section, in file order, each once.
    std::vector<std::string> keys(std::string_view section) const;
    // Every section name, in file order, each once.
    std::vector<std::string> sections() const;

    // Edits; each returns whether the text changed. setValue replaces the
    // first matching key's value in place, or adds the key after the last
    // key of its section, or adds the section at the end of the file. The
    // value is stored as given, spaces included.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool deleteKey(std::string_view section, std::string_view key);
    bool deleteSection(std::string_view section);

    // Whether a name or value can be written at all without changing the
    // file's structure (no line breaks; no ']' in a section, no '=' in a key).
    static bool canWriteSection(std::string_view section);
    static bool canWriteKey(std::string_view key);
    static bool canWriteValue(std::string_view value);

private:
    enum class Kind { other, comment, section, key };
    struct Line {
        size_t begin = 0;  // the line's text: [begin, end)
        size_t end = 0;
        size_t eol = 0;  // bytes of line ending after it: 0, 1 ("\n" or "\r") or 2 ("\r\n")
        Kind kind = Kind::other;
        size_t nameBegin = 0;  // section or key name, trimmed: [nameBegin, nameEnd)
        size_t nameEnd = 0;
        size_t valueStart = 0;  // key lines: offset of the value (after '=' and blanks)
    };
    struct Range {
        size_t header;  // index of the section's header line
        size_t end;     // one past its last line
    };

    // Reads the whole text's lines.
    void split();
    // Appends the lines of the text from `pos` to `stop`, a line's start.
    void parseLines(size_t pos, size_t stop);
    // Replaces the text [from, to) with `with` and lines [firstLine,
    // lastLine) with the lines it holds: from is the first line's start, to
    // the start of lastLine or the end of the text. The lines before are
    // kept and those after moved, not read again.
    // `firstUnchanged`: the first line replaced comes back of the same kind
    // and with the same name.
    void splice(size_t firstLine, size_t lastLine, size_t from, size_t to, std::string_view with,
                bool firstUnchanged = false);
    // Moves the lines from `first` on by the text's growth at `from`, which
    // is now `to`.
    void moveLines(size_t first, size_t from, size_t to);
    std::optional<Range> findSection(std::string_view section) const;
    // The first line of the key in the section findSection last found.
    std::optional<size_t> findKey(std::string_view key) const;
    std::string_view name(const Line& line) const;
    // The file's own line ending, as its first line ends ("\n" for a file
    // of one line or none); every line an edit adds ends so.
    std::string_view newline() const;
    // Replaces lines [first, last) with `added`, each given its own ending;
    // at the very end of a file whose last line has no newline, the file
    // keeps ending without one.
    void replaceLines(size_t first, size_t last, const std::vector<std::string>& added);

    std::string text_;
    std::vector<Line> lines_;

    // The last section looked for, and once a key of it is looked for, its
    // keys: kept while the lines change around them, so that a run of reads
    // and writes of one section finds each key at once.
    struct Slot {
        size_t line = 0;  // the first key line of a name, plus one; 0: empty
        uint32_t hash = 0;
    };
    struct FoundSection {
        bool known = false;
        std::string name;
        std::optional<Range> range;
        bool keysKnown = false;
        std::vector<Slot> keys;  // open addressing by the hash of the name, ignoring case
        size_t keyCount = 0;
    };
    // The section's keys, indexed.
    void indexKeys() const;
    // Adds a key line to the index unless a line before it has its name.
    void indexKey(size_t line) const;
    // Moves the section found and its keys along when lines [firstLine,
    // lastLine), which held a key or a header as told, were replaced by
    // `added` lines; forgets them when they might have changed.
    void spliced(size_t firstLine, size_t lastLine, size_t added, bool removedKey, bool removedHeader);
    mutable FoundSection lastSection_;
};

}  // namespace platform::kernel

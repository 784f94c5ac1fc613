// Reading and editing the lines of a profile file.
//
// A line is a section header when its first non-blank character is '[' (the
// name runs to the first ']'), a comment when it is ';', and a key line when
// it holds '=' (the key before the first '=', the value after it, both
// trimmed of blanks). Lines before the first header belong to no section.
// Lines end as any editor ends them: "\r\n", "\n" or "\r" alone, and a
// UTF-8 byte-order mark at the very start is read as nothing.
#include "kernel/profile_text.h"

#include <algorithm>
#include <array>

namespace platform::kernel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Names are compared and hashed byte by byte, many times over: a table
// lowers each without a comparison.
constexpr std::array<char, 256> kLower = [] {
    std::array<char, 256> lower{};
    for (int c = 0; c < 256; ++c) lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}();

char Lower(char c) { return kLower[static_cast<unsigned char>(c)]; }

uint32_t NameHash(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 16777619u;
    return hash;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Where `c` next stands from `from` on; the text's size when nowhere.
size_t Find(std::string_view text, char c, size_t from) {
    size_t at = text.find(c, from);
    return at == std::string_view::npos ? text.size() : at;
}

void Trim(std::string_view text, size_t& begin, size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

bool HasLineBreak(std::string_view text) {
    for (char c : text) {
        if (c == '\r' || c == '\n') return true;
    }
    return false;
}

void AddOnce(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names) {
        if (SameName(n, name)) return;
    }
    names.emplace_back(name);
}

}  // namespace

ProfileText::ProfileText(std::string text) : text_(std::move(text)) { split(); }

void ProfileText::split() {
    lines_.clear();
    lastSection_.known = false;
    // A byte-order mark ahead of the first line is no part of it; it stays
    // where it is, since no edit reaches in front of the first line.
    const std::string_view t = text_;
    parseLines(t.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0, t.size());
}

void ProfileText::parseLines(size_t pos, size_t stop) {
    const std::string_view t = std::string_view(text_).substr(0, stop);
    size_t nextLf = Find(t, '\n', pos), nextCr = Find(t, '\r', pos);
    while (pos < t.size()) {
        Line line;
        line.begin = pos;
        // A line ends at "\r\n", "\n" or a lone "\r"; the next of each is
        // looked for again only once it is passed.
        if (nextLf < pos) nextLf = Find(t, '\n', pos);
        if (nextCr < pos) nextCr = Find(t, '\r', pos);
        const size_t end = std::min(nextLf, nextCr);
        line.end = end;
        line.eol = end == t.size() ? 0 : (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1;
        pos = end + line.eol;

        size_t first = line.begin;
        while (first < line.end && IsBlank(t[first])) ++first;
        if (first < line.end && t[first] == '[') {
            line.kind = Kind::section;
            size_t close = t.substr(0, line.end).find(']', first + 1);
            line.nameBegin = first + 1;
            line.nameEnd = close == std::string_view::npos ? line.end : close;
            Trim(t, line.nameBegin, line.nameEnd);
        } else if (first < line.end && t[first] == ';') {
            line.kind = Kind::comment;
        } else {
            size_t eq = t.substr(0, line.end).find('=', first);
            if (eq != std::string_view::npos) {
                line.kind = Kind::key;
                line.nameBegin = first;
                line.nameEnd = eq;
                Trim(t, line.nameBegin, line.nameEnd);
                line.valueStart = eq + 1;
            }
        }
        lines_.push_back(line);
    }
}

void ProfileText::splice(size_t firstLine, size_t lastLine, size_t from, size_t to, std::string_view with,
                         bool firstUnchanged) {
    const size_t keptLines = firstUnchanged ? 1 : 0;
    const Kind firstKind = firstUnchanged ? lines_[firstLine].kind : Kind::other;
    bool removedKey = false, removedHeader = false;
    for (size_t i = firstLine + keptLines; i < lastLine; ++i) {
        removedKey = removedKey || lines_[i].kind == Kind::key;
        removedHeader = removedHeader || lines_[i].kind == Kind::section;
    }

    text_.replace(from, to - from, with);
    const size_t newEnd = from + with.size();
    // Where the new text meets the old, a "\r" ending one line and a "\n"
    // beginning the next would now read as one line end: the whole text is
    // read again, as it would be from the file.
    auto joins = [&](size_t at) { return at > 0 && at < text_.size() && text_[at - 1] == '\r' && text_[at] == '\n'; };
    if (joins(from) || joins(newEnd)) {
        split();
        return;
    }
    // The lines after move with the text; the new lines, read at the end,
    // take the place of those replaced.
    moveLines(lastLine, to, newEnd);
    const size_t before = lines_.size();
    parseLines(from, newEnd);
    const size_t added = lines_.size() - before;
    auto at = [&](size_t i) { return lines_.begin() + static_cast<std::ptrdiff_t>(i); };
    std::rotate(at(lastLine), at(before), lines_.end());
    lines_.erase(at(firstLine), at(lastLine));

    if (added < keptLines || (keptLines > 0 && lines_[firstLine].kind != firstKind)) {
        lastSection_.known = false;
        return;
    }
    spliced(firstLine + keptLines, lastLine, added - keptLines, removedKey, removedHeader);
}

void ProfileText::moveLines(size_t first, size_t from, size_t to) {
    for (size_t i = first; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        line.begin = line.begin - from + to;
        line.end = line.end - from + to;
        line.nameBegin = line.nameBegin - from + to;
        line.nameEnd = line.nameEnd - from + to;
        line.valueStart = line.valueStart - from + to;
    }
}

void ProfileText::spliced(size_t firstLine, size_t lastLine, size_t added, bool removedKey, bool removedHeader) {
    FoundSection& found = lastSection_;
    if (!found.known) return;
    const size_t removed = lastLine - firstLine;
    bool addedKey = false, addedHeader = false;
    for (size_t i = firstLine; i < firstLine + added; ++i) {
        addedKey = addedKey || lines_[i].kind == Kind::key;
        addedHeader = addedHeader || lines_[i].kind == Kind::section;
    }
    // Lines after the key lines of the index move with the lines replaced.
    auto moveKeys = [&] {
        if (added == removed) return;
        for (Slot& slot : found.keys) {
            if (slot.line > lastLine) slot.line = slot.line - removed + added;
        }
    };
    if (!found.range) {
        // Only a header added can make the section.
        if (addedHeader) found.known = false;
        return;
    }
    Range& range = *found.range;
    if (firstLine > range.end) return;  // past the next header
    if (firstLine == range.end && removed == 0 && added > 0 && lines_[firstLine].kind == Kind::section) {
        return;  // a section put in front of the next one
    }
    if (!addedHeader && lastLine <= range.header) {
        // Before the section: a header taken away there was not its name.
        range.header = range.header - removed + added;
        range.end = range.end - removed + added;
        moveKeys();
        return;
    }
    if (!addedHeader && !removedHeader && firstLine > range.header && lastLine <= range.end) {
        // Inside it.
        range.end = range.end - removed + added;
        if (!found.keysKnown) return;
        if (removedKey) {
            found.keysKnown = false;
            return;
        }
        moveKeys();
        if (!addedKey) return;
        if ((found.keyCount + added) * 2 > found.keys.size()) {
            found.keysKnown = false;
            return;
        }
        for (size_t i = firstLine; i < firstLine + added; ++i) {
            if (lines_[i].kind == Kind::key) indexKey(i);
        }
        return;
    }
    found.known = false;
}

std::string_view ProfileText::name(const Line& line) const {
    return std::string_view(text_).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string_view ProfileText::newline() const {
    for (const Line& line : lines_) {
        if (line.eol != 0) return std::string_view(text_).substr(line.end, line.eol);
    }
    return "\n";
}

std::optional<ProfileText::Range> ProfileText::findSection(std::string_view section) const {
    // A program asks for one section many times over: the last answer is
    // kept, and moved along as the lines change.
    if (lastSection_.known && lastSection_.name == section) return lastSection_.range;
    lastSection_.known = true;
    lastSection_.name = section;
    lastSection_.range = std::nullopt;
    lastSection_.keysKnown = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::section || !SameName(name(lines_[i]), section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::section) ++end;
        lastSection_.range = Range{i, end};
        break;
    }
    return lastSection_.range;
}

void ProfileText::indexKeys() const {
    FoundSection& found = lastSection_;
    const Range& range = *found.range;
    size_t count = 0;
    for (size_t i = range.header + 1; i < range.end; ++i) count += lines_[i].kind == Kind::key;
    // At most half full, with room for keys added later.
    size_t size = 16;
    while (size < 2 * count + 16) size *= 2;
    found.keys.assign(size, Slot{});
    found.keyCount = 0;
    found.keysKnown = true;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::key) indexKey(i);
    }
}

void ProfileText::indexKey(size_t line) const {
    FoundSection& found = lastSection_;
    const std::string_view key = name(lines_[line]);
    const uint32_t hash = NameHash(key);
    const size_t mask = found.keys.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = found.keys[at];
        if (slot.line == 0) {
            slot = Slot{line + 1, hash};
            ++found.keyCount;
            return;
        }
        if (slot.hash == hash && SameName(name(lines_[slot.line - 1]), key)) {
            slot.line = std::min(slot.line, line + 1);
            return;
        }
    }
}

std::optional<size_t> ProfileText::findKey(std::string_view key) const {
    FoundSection& found = lastSection_;
    if (!found.keysKnown) indexKeys();
    const uint32_t hash = NameHash(key);
    const size_t mask = found.keys.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = found.keys[at];
        if (slot.line == 0) return std::nullopt;
        if (slot.hash == hash && SameName(name(lines_[slot.line - 1]), key)) return slot.line - 1;
    }
}

std::optional<std::string_view> ProfileText::value(std::string_view section, std::string_view key) const {
    std::optional<Range> range = findSection(section);
    if (!range) return std::nullopt;
    std::optional<size_t> i = findKey(key);
    if (!i) return std::nullopt;
    size_t begin = lines_[*i].valueStart, end = lines_[*i].end;
    Trim(text_, begin, end);
    return std::string_view(text_).substr(begin, end - begin);
}

std::vector<std::string> ProfileText::keys(std::string_view section) const {
    std::vector<std::string> result;
    std::optional<Range> range = findSection(section);
    if (!range) return result;
    // Each name where it first stands, as the index knows it.
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (lines_[i].kind == Kind::key && lines_[i].nameEnd > lines_[i].nameBegin && findKey(name(lines_[i])) == i) {
            result.emplace_back(name(lines_[i]));
        }
    }
    return result;
}

std::vector<std::string> ProfileText::sections() const {
    std::vector<std::string> result;
    for (const Line& line : lines_) {
        if (line.kind == Kind::section && line.nameEnd > line.nameBegin) AddOnce(result, name(line));
    }
    return result;
}

void ProfileText::replaceLines(size_t first, size_t last, const std::vector<std::string>& added) {
    const std::string nl(newline());
    const bool atOpenEnd = last == lines_.size() && !lines_.empty() && lines_.back().eol == 0;

    size_t firstLine = first;
    size_t from = first < lines_.size() ? lines_[first].begin : text_.size();
    const size_t to = last < lines_.size() ? lines_[last].begin : text_.size();
    std::string with;
    // Adding after a last line that has no newline: that line needs one now,
    // and the last added line goes without, as the file did.
    bool firstUnchanged = false;
    if (atOpenEnd && first == lines_.size() && !added.empty()) {
        firstLine = lines_.size() - 1;
        from = lines_.back().begin;
        with.assign(text_, from, std::string::npos);
        with += nl;
        firstUnchanged = true;
    }
    for (size_t i = 0; i < added.size(); ++i) {
        with += added[i];
        if (!(atOpenEnd && i + 1 == added.size())) with += nl;
    }
    splice(firstLine, last, from, to, with, firstUnchanged);
}

bool ProfileText::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::optional<Range> range = findSection(section);
    if (!range) {
        std::vector<std::string> added;
        // A blank line between the last section and the new one, as one
        // would write it by hand.
        if (!lines_.empty()) {
            const Line& last = lines_.back();
            size_t b = last.begin, e = last.end;
            Trim(text_, b, e);
            if (b != e) added.emplace_back();
        }
        added.push_back("[" + std::string(section) + "]");
        added.push_back(std::string(key) + "=" + std::string(value));
        replaceLines(lines_.size(), lines_.size(), added);
        return true;
    }

    if (std::optional<size_t> i = findKey(key)) {
        // The line becomes "key=value", as the original writes a key: the
        // key as the file spells it, nothing around it or the '='.
        const Line& line = lines_[*i];
        std::string rewritten(name(line));
        const size_t nameSize = rewritten.size();
        rewritten += '=';
        rewritten += value;
        if (std::string_view(text_).substr(line.begin, line.end - line.begin) == rewritten) return false;
        if (!HasLineBreak(value)) {
            // In place: the line keeps its ending, and the lines after move
            // with the text.
            const size_t begin = line.begin, oldEnd = line.end, newEnd = begin + rewritten.size();
            text_.replace(begin, oldEnd - begin, rewritten);
            Line& changed = lines_[*i];
            changed.nameBegin = begin;
            changed.nameEnd = begin + nameSize;
            changed.valueStart = begin + nameSize + 1;
            changed.end = newEnd;
            moveLines(*i + 1, oldEnd, newEnd);
            return true;
        }
        // The line's own ending and everything after it stay as they were.
        rewritten.append(text_, line.end, line.eol);
        // The line keeps its key: only the value changes.
        splice(*i, *i + 1, line.begin, line.end + line.eol, rewritten, true);
        return true;
    }

    size_t after = range->header;
    for (size_t j = range->header + 1; j < range->end; ++j) {
        if (lines_[j].kind == Kind::key) after = j;
    }
    replaceLines(after + 1, after + 1, {std::string(key) + "=" + std::string(value)});
    return true;
}

bool ProfileText::deleteKey(std::string_view section, std::string_view key) {
    // The section is found anew after each line taken away: the lines
    // around it may have met as one line end ("\r" then "\n").
    bool changed = false;
    for (;;) {
        std::optional<Range> range = findSection(section);
        std::optional<size_t> i = range ? findKey(key) : std::nullopt;
        if (!i) return changed;
        replaceLines(*i, *i + 1, {});
        changed = true;
    }
}

bool ProfileText::deleteSection(std::string_view section) {
    bool changed = false;
    while (std::optional<Range> range = findSection(section)) {
        replaceLines(range->header, range->end, {});
        changed = true;
    }
    return changed;
}

bool ProfileText::canWriteSection(std::string_view section) {
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool ProfileText::canWriteKey(std::string_view key) {
    // A key that began with ';' or '[' would read back as a comment or a header.
    size_t first = 0;
    while (first < key.size() && IsBlank(key[first])) ++first;
    if (first < key.size() && (key[first] == ';' || key[first] == '[')) return false;
    return !HasLineBreak(key) && key.find('=') == std::string_view::npos;
}

bool ProfileText::canWriteValue(std::string_view value) { return !HasLineBreak(value); }

}  // namespace platform::kernel

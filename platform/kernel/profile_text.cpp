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

namespace platform::kernel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

void ProfileText::splice(size_t firstLine, size_t lastLine, size_t from, size_t to, std::string_view with) {
    lastSection_.known = false;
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
    std::vector<Line> tail(lines_.begin() + static_cast<std::ptrdiff_t>(lastLine), lines_.end());
    lines_.resize(firstLine);
    parseLines(from, newEnd);
    for (Line& line : tail) {
        line.begin = line.begin - to + newEnd;
        line.end = line.end - to + newEnd;
        line.nameBegin = line.nameBegin - to + newEnd;
        line.nameEnd = line.nameEnd - to + newEnd;
        line.valueStart = line.valueStart - to + newEnd;
        lines_.push_back(line);
    }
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
    // kept until the lines change.
    if (lastSection_.known && lastSection_.name == section) return lastSection_.range;
    lastSection_.known = true;
    lastSection_.name = section;
    lastSection_.range = std::nullopt;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::section || !SameName(name(lines_[i]), section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::section) ++end;
        lastSection_.range = Range{i, end};
        break;
    }
    return lastSection_.range;
}

std::optional<size_t> ProfileText::findKey(const Range& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::key && SameName(name(lines_[i]), key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::value(std::string_view section, std::string_view key) const {
    std::optional<Range> range = findSection(section);
    if (!range) return std::nullopt;
    std::optional<size_t> i = findKey(*range, key);
    if (!i) return std::nullopt;
    size_t begin = lines_[*i].valueStart, end = lines_[*i].end;
    Trim(text_, begin, end);
    return text_.substr(begin, end - begin);
}

std::vector<std::string> ProfileText::keys(std::string_view section) const {
    std::vector<std::string> result;
    std::optional<Range> range = findSection(section);
    if (!range) return result;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (lines_[i].kind == Kind::key && lines_[i].nameEnd > lines_[i].nameBegin) AddOnce(result, name(lines_[i]));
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
    if (atOpenEnd && first == lines_.size() && !added.empty()) {
        firstLine = lines_.size() - 1;
        from = lines_.back().begin;
        with.assign(text_, from, std::string::npos);
        with += nl;
    }
    for (size_t i = 0; i < added.size(); ++i) {
        with += added[i];
        if (!(atOpenEnd && i + 1 == added.size())) with += nl;
    }
    splice(firstLine, last, from, to, with);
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

    if (std::optional<size_t> i = findKey(*range, key)) {
        const Line& line = lines_[*i];
        size_t keep = line.valueStart;
        while (keep < line.end && (text_[keep] == ' ' || text_[keep] == '\t')) ++keep;
        std::string replaced = text_.substr(line.begin, keep - line.begin);
        replaced += value;
        if (std::string_view(text_).substr(line.begin, line.end - line.begin) == replaced) return false;
        // The line's own ending and everything after it stay as they were.
        replaced.append(text_, line.end, line.eol);
        splice(*i, *i + 1, line.begin, line.end + line.eol, replaced);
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
        std::optional<size_t> i = range ? findKey(*range, key) : std::nullopt;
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
    return section.find_first_of("\r\n]") == std::string_view::npos;
}

bool ProfileText::canWriteKey(std::string_view key) {
    // A key that began with ';' or '[' would read back as a comment or a header.
    size_t first = 0;
    while (first < key.size() && IsBlank(key[first])) ++first;
    if (first < key.size() && (key[first] == ';' || key[first] == '[')) return false;
    return key.find_first_of("\r\n=") == std::string_view::npos;
}

bool ProfileText::canWriteValue(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace platform::kernel

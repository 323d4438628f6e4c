/*
 * Splits a line into words and writes words back so that they split the same way. Reading works on
 * views: a word points into the line itself, and only a quoted word with doubled quotes is rebuilt
 * in a side buffer. The versions that return strings run the same splitter and copy its views. All
 * writing goes through one function that decides on quotes word by word.
 */
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The quoted word that begins at line[pos] == '"'; pos moves past its closing quote. The word
// is a view into the line, unless it holds a doubled quote: then its text is appended to
// `unquoted`, whose capacity the caller has made large enough that earlier words stay put.
Result<void> readQuoted(std::string_view line, size_t& pos, std::string& unquoted,
                        std::string_view& word) {
    const size_t start = ++pos;
    size_t copiedFrom = std::string::npos;  // the word's start in `unquoted`, once copied
    size_t pending = start;                 // the line's text not yet copied
    for (; pos < line.size(); ++pos) {
        if (line[pos] != '"') {
            continue;
        }
        if (pos + 1 < line.size() && line[pos + 1] == '"') {
            if (copiedFrom == std::string::npos) {
                copiedFrom = unquoted.size();
            }
            // For the text "a""b" the first copy takes a and one quote, `pending` skips the second
            // quote, and the closing step adds b, which makes a"b.
            unquoted.append(line.substr(pending, pos + 1 - pending));  // up to one quote
            ++pos;
            pending = pos + 1;
            continue;
        }
        if (copiedFrom == std::string::npos) {
            word = line.substr(start, pos - start);
        } else {
            unquoted.append(line.substr(pending, pos - pending));
            // The word runs to the present end of the buffer. Later words are appended behind it
            // and do not change its length.
            word = std::string_view(unquoted).substr(copiedFrom);
        }
        ++pos;
        // A closing quote must be followed by a blank, a tab or the end of the line, so "a"b is an
        // error and not two words.
        if (pos < line.size() && !isBlank(line[pos])) {
            return Error{"text right after a closing double quote"};
        }
        return {};
    }
    return Error{"a double quote is not closed"};
}

}  // namespace

Result<std::vector<std::string>> splitWords(std::string_view line) {
    std::vector<std::string> words;
    if (Result<void> r = splitWordsInto(line, words); !r) {
        return Error{r.error()};
    }
    return words;
}

Result<void> splitWordsInto(std::string_view line, std::vector<std::string>& words) {
    std::vector<std::string_view> views;
    std::string unquoted;
    words.clear();
    if (Result<void> r = splitWordViews(line, views, unquoted); !r) {
        return r;
    }
    // The views may point into the local `unquoted`, so the strings must be made before it goes
    // out of scope.
    words.assign(views.begin(), views.end());
    return {};
}

Result<void> splitWordViews(std::string_view line, std::vector<std::string_view>& words,
                            std::string& unquoted) {
    words.clear();
    unquoted.clear();
    // A word without its doubled quotes is shorter than its text in the line.
    unquoted.reserve(line.size());
    size_t pos = 0;
    while (true) {
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        // Tested after skipping blanks, so trailing blanks add no empty word and a blank line
        // gives none. An empty word comes only from a pair of quotes.
        if (pos == line.size()) {
            return {};
        }
        if (line[pos] == '"') {
            std::string_view word;
            if (Result<void> r = readQuoted(line, pos, unquoted, word); !r) {
                return r;
            }
            words.push_back(word);
            continue;
        }
        size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos])) {
            if (line[pos] == '"') {
                return Error{"a double quote inside a word that is not quoted"};
            }
            ++pos;
        }
        words.push_back(line.substr(start, pos - start));
    }
}

bool needsQuotes(std::string_view word) {
    // "#" matters only in front: a#b is written bare, #b in quotes.
    return word.empty() || word.front() == '#' ||
           word.find_first_of(" \t\"\r") != std::string_view::npos;
}

std::string quoteWord(std::string_view word) {
    std::string out;
    appendWord(out, word);
    return out;
}

// a"b is written as "a""b", and the empty word as a bare pair of quotes, without which it would
// vanish on reading.
void appendWord(std::string& text, std::string_view word) {
    if (!needsQuotes(word)) {
        text += word;
        return;
    }
    text += '"';
    for (char c : word) {
        text += c;
        if (c == '"') {
            text += '"';
        }
    }
    text += '"';
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        appendWord(line, words[i]);
    }
    return line;
}

void appendLine(std::string& text, std::string_view indent,
                std::initializer_list<std::string_view> words) {
    text += indent;
    bool first = true;
    for (std::string_view w : words) {
        if (!first) {
            text += ' ';
        }
        first = false;
        appendWord(text, w);
    }
    text += '\n';
}

void appendLine(std::string& text, std::string_view indent, const std::vector<std::string>& words) {
    text += indent;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        appendWord(text, words[i]);
    }
    text += '\n';
}

bool isBlankOrComment(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    // A first word that was quoted because it begins with "#" starts with a quote on the line, so
    // it is not taken for a comment.
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace qv::designdata

#include "designdata/Words.h"

namespace qv::designdata {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The quoted word that begins at line[pos] == '"'; pos moves past its closing quote.
Result<std::string> readQuoted(std::string_view line, size_t& pos) {
    std::string word;
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] != '"') {
            word += line[pos];
        } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
            word += '"';
            ++pos;
        } else {
            ++pos;
            if (pos < line.size() && !isBlank(line[pos])) {
                return Error{"text right after a closing double quote"};
            }
            return word;
        }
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
    words.clear();
    size_t pos = 0;
    while (true) {
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        if (pos == line.size()) {
            return {};
        }
        if (line[pos] == '"') {
            Result<std::string> quoted = readQuoted(line, pos);
            if (!quoted) {
                return Error{quoted.error()};
            }
            words.push_back(std::move(quoted.value()));
            continue;
        }
        size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos])) {
            if (line[pos] == '"') {
                return Error{"a double quote inside a word that is not quoted"};
            }
            ++pos;
        }
        words.emplace_back(line.substr(start, pos - start));
    }
}

bool needsQuotes(std::string_view word) {
    return word.empty() || word.front() == '#' ||
           word.find_first_of(" \t\"\r") != std::string_view::npos;
}

std::string quoteWord(std::string_view word) {
    if (!needsQuotes(word)) {
        return std::string(word);
    }
    std::string out = "\"";
    for (char c : word) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += quoteWord(words[i]);
    }
    return line;
}

void appendLine(std::string& text, std::string_view indent, const std::vector<std::string>& words) {
    text += indent;
    text += joinWords(words);
    text += '\n';
}

bool isBlankOrComment(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace qv::designdata

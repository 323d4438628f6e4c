#pragma once
// Reading a text line by line as every format of docs/formats.md does: lines end at a line
// feed, a carriage return before it is dropped, and lines are numbered from 1 for messages.

#include <string>
#include <string_view>
#include <vector>

#include "designdata/Result.h"

namespace qv::designdata {

// The text is not copied: it must outlive the reader.
class TextLines {
  public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // Moves to the next line; false at the end of the text.
    bool next();
    std::string_view line() const { return line_; }
    int number() const { return number_; }

  private:
    std::string_view text_;
    size_t pos_ = 0;
    std::string_view line_;
    int number_ = 0;
};

// The lines that carry words: blank lines and comments are skipped, each other line is split
// into words. Messages name the file and the current line. The text must outlive the reader.
class WordReader {
  public:
    WordReader(std::string_view text, std::string_view fileName)
        : lines_(text), fileName_(fileName) {}

    // Moves to the next line that is neither blank nor a comment. False at the end of the text
    // or when the line's quoting is wrong; failed() tells the two apart.
    bool next();
    bool failed() const { return !fault_.empty(); }
    // The quoting fault that stopped next().
    Error fault() const { return error(fault_); }

    // The words of the current line, as views valid until the next call of next().
    const std::vector<std::string_view>& views() const { return views_; }
    // The same words as strings, made when asked for.
    const std::vector<std::string>& words() const;
    // The first word, or "" on a line without words.
    std::string_view keyword() const { return views_.empty() ? std::string_view() : views_[0]; }
    int line() const { return lines_.number(); }

    // "<file>:<current line>: <text>".
    Error error(std::string_view text) const;
    const std::string& fileName() const { return fileName_; }

    // The underlying lines, for the parts of a format that are kept verbatim.
    TextLines& lines() { return lines_; }

  private:
    TextLines lines_;
    std::string fileName_;
    std::vector<std::string_view> views_;  // into the text, or into unquoted_
    std::string unquoted_;                 // quoted words that held doubled quotes
    mutable std::vector<std::string> words_;
    mutable bool wordsMade_ = false;
    std::string fault_;
};

}  // namespace qv::designdata

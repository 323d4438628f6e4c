#pragma once
// The word rule shared by every format of docs/formats.md: a line is split into words at blanks
// and tabs; a word is written between double quotes, a double quote inside doubled, when it
// would not read back as itself otherwise.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "designdata/Result.h"

namespace qv::designdata {

// The words of one line (without its line break). Fails on an unclosed quote, a double quote
// inside an unquoted word, or text right after a closing quote.
Result<std::vector<std::string>> splitWords(std::string_view line);
// The same into `words` (emptied first), whose storage a reader keeps from line to line.
Result<void> splitWordsInto(std::string_view line, std::vector<std::string>& words);
// The same as views: into `line`, or for a quoted word that holds a doubled quote into
// `unquoted` (emptied first, and given room for the whole line, so that it is not reallocated
// while the words are read). Both must outlive the views.
Result<void> splitWordViews(std::string_view line, std::vector<std::string_view>& words,
                            std::string& unquoted);

// True when `word` must be written quoted: it is empty, holds a blank, tab, double quote or
// carriage return, or begins with "#" (which would make a line a comment).
bool needsQuotes(std::string_view word);

// The word as written: quoted exactly when needsQuotes says so.
std::string quoteWord(std::string_view word);

// The words quoted as needed and joined by single blanks. splitWords gives them back for any
// words that hold no line feed.
std::string joinWords(const std::vector<std::string>& words);

// Appends the word as written (quoted as quoteWord does) to `text`.
void appendWord(std::string& text, std::string_view word);

// Appends `indent`, the joined words and a line feed to `text`.
void appendLine(std::string& text, std::string_view indent,
                std::initializer_list<std::string_view> words);
void appendLine(std::string& text, std::string_view indent, const std::vector<std::string>& words);

// True for a line that readers skip: only blanks and tabs, or "#" as its first other character.
bool isBlankOrComment(std::string_view line);

}  // namespace qv::designdata

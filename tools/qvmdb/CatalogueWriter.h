#pragma once
// Writes message catalogues in the layout application's binary format (see
// libdb/MessageCatalogue.h for the layout). Each text is stored with a closing "$", so that
// trailing blanks survive the reader's end-of-text rule.

#include <string>
#include <vector>

namespace qv::qvmdb {

struct Message {
    int number = 0;
    std::string text;
};

// Parses a source of "NUMBER<TAB>TEXT" lines ("#" lines and blank lines ignored). False with
// `error` ("LINE: problem") on the first bad line or a repeated number.
bool parseSource(const std::string& source, std::vector<Message>& out, std::string& error);

// The catalogue bytes; false with `error` when a text or the count does not fit the format.
bool buildCatalogue(const std::vector<Message>& messages, std::string& out, std::string& error);

}  // namespace qv::qvmdb

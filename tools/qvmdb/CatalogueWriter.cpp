/*
 * Turns a text source into the bytes of a message catalogue. parseSource collects the numbered
 * messages in source order, and buildCatalogue lays them out as a 14-byte head, one 36-byte table
 * record per message and then the texts. Both stop at the first problem and describe it in the
 * error string.
 */
#include "CatalogueWriter.h"

#include <cstdint>
#include <set>
#include <sstream>

namespace qv::qvmdb {
namespace {

// Low byte first: 0x0102 is written as 02 01.
void putI16(std::string& out, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u & 0xff);
    out += static_cast<char>(u >> 8);
}

void putI32(std::string& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((u >> (8 * i)) & 0xff);
    }
}

}  // namespace

bool parseSource(const std::string& source, std::vector<Message>& out, std::string& error) {
    std::istringstream in(source);
    std::string line;
    std::set<int> seen;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // Lets a source with CRLF line ends parse; a line of only a CR then counts as blank.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::size_t tab = line.find('\t');
        std::string num = line.substr(0, tab);
        std::size_t used = 0;
        long long n = -1;
        try {
            n = std::stoll(num, &used);
        } catch (...) {
            used = 0;
        }
        // The number must use up the whole field: "12x" stops after 2 of 3 characters and is
        // refused. An empty field needs its own test, since used and its size are both 0.
        if (tab == std::string::npos || used != num.size() || num.empty() || n < 0 ||
            n > INT32_MAX) {
            error = std::to_string(lineNo) + ": expected NUMBER<TAB>TEXT";
            return false;
        }
        // Compared by value, so 7 and 007 are the same message.
        if (!seen.insert(static_cast<int>(n)).second) {
            error = std::to_string(lineNo) + ": message " + num + " given twice";
            return false;
        }
        // Only the first tab separates; later ones belong to the text.
        out.push_back({static_cast<int>(n), line.substr(tab + 1)});
    }
    return true;
}

bool buildCatalogue(const std::vector<Message>& messages, std::string& out, std::string& error) {
    if (messages.size() > 32767) {
        error = "more than 32767 messages";
        return false;
    }
    std::string texts;
    std::string table;
    for (const Message& m : messages) {
        std::string stored = m.text + "$";
        // Only the remainder modulo 255 of a stored length is read back.
        if (stored.size() > 254) {
            error = "message " + std::to_string(m.number) + " is longer than 253 characters";
            return false;
        }
        if (stored.find('\0') != std::string::npos) {
            error = "message " + std::to_string(m.number) + " holds a NUL byte";
            return false;
        }
        putI32(table, 0);
        // Offsets count from the start of the text area. "AB" and "C" are stored as "AB$" at 0
        // with length 3 and "C$" at 3 with length 2.
        putI32(table, static_cast<std::int32_t>(texts.size()));
        putI32(table, static_cast<std::int32_t>(stored.size()));
        putI32(table, 0);
        std::string number = std::to_string(m.number);
        // An int has at most 11 characters in decimal, so this pads and never cuts.
        number.resize(20, '\0');
        table += number;
        texts += stored;
    }
    const auto count = static_cast<std::int16_t>(messages.size());
    // Cleared only after all checks, so a failure leaves the caller's string as it was.
    out.clear();
    putI16(out, 0);
    putI16(out, count);
    putI16(out, count);
    out.append(8, '\0');
    out += table;
    out += texts;
    return true;
}

}  // namespace qv::qvmdb

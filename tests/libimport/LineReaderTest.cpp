/*
 * Checks how lines are cut and trimmed, using in-memory streams in place of files on disk. A
 * helper drains a reader through readRawLine, which gives blank lines as empty strings, and the
 * tests compare whole lists, so a lost or surplus line shows. The last test uses readLine, which
 * passes over blank lines.
 */
#include "libimport/LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::libimport {
namespace {

// Every raw line of text, "<eof>" closing the list.
std::vector<std::string> rawLines(std::string text) {
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    LineReader reader(f);
    std::vector<std::string> out;
    while (auto line = reader.readRawLine()) {
        out.emplace_back(*line);
    }
    out.emplace_back("<eof>");
    std::fclose(f);
    return out;
}

using Lines = std::vector<std::string>;

TEST(LineReader, TrimsControlBlanksAndHighBytesAtBothEndsOnly) {
    EXPECT_EQ(rawLines(" \tA B\t \r\n\x01\x80X\xff Y\xe9\n\n  \nlast"),
              (Lines{"A B", "X\xff Y", "", "", "last", "<eof>"}));
}

TEST(LineReader, EmptyFileHasNoLine) {
    EXPECT_EQ(rawLines(""), (Lines{"<eof>"}));
}

TEST(LineReader, LongLinesComeInPiecesOf2303) {
    // A line of exactly 2303 bytes must leave no empty piece behind, while 2305 bytes come as 2303
    // and 2.
    std::string exact(2303, 'a');
    std::string longer = std::string(2303, 'b') + "cc";
    EXPECT_EQ(rawLines(exact + "\n" + longer + "\nz\n"),
              (Lines{exact, std::string(2303, 'b'), "cc", "z", "<eof>"}));
}

TEST(LineReader, NulEndsTheLine) {
    // The length 9 is given because a plain literal would end at its NUL.
    EXPECT_EQ(rawLines(std::string("ab\0cd\nef\n", 9)), (Lines{"ab", "ef", "<eof>"}));
}

TEST(LineReader, ReadLineSkipsBlankLines) {
    std::string text = "\n \n\tA\n\n\nB\n \n";
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    LineReader reader(f);
    EXPECT_EQ(reader.readLine(), "A");
    EXPECT_EQ(reader.readLine(), "B");
    EXPECT_EQ(reader.readLine(), std::nullopt);
    std::fclose(f);
}

}  // namespace
}  // namespace qv::libimport

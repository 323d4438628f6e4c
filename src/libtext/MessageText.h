#pragma once
// The library error text: one process-wide text that holds the last problem of the library
// functions, composed from catalogue messages with values appended, and the buffer in which a
// problem of the import log is put together before it is written.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace qv::libtext {

// Room of the library error text (characters).
inline constexpr std::size_t kLibraryErrorMax = 259;
// appendText cuts the whole text to this many characters.
inline constexpr std::size_t kAppendedTextMax = 79;

// The current text (a copy: the next compose changes it).
std::string libraryErrorText();
// Replaces the text; anything beyond kLibraryErrorMax is cut.
void setLibraryErrorText(std::string_view text);

// An argument for a catalogue message: a text or a number.
using MessageArg = std::variant<std::string_view, long long>;

// Fills a message that came from a file. Only "%s", "%d" (and its kin "%i", "%u", "%ld"),
// "%c" and "%%" are understood; each conversion takes the next argument and prints it as what
// it is, whatever letter the text used, so a stray or hostile conversion can never read an
// argument that is not there. A conversion without an argument left prints nothing; anything
// else after "%" is copied as it stands.
std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> args);

// The text becomes catalogue message `number` (empty when the catalogue has none).
void composeMessage(int number);
// The text becomes catalogue message `number` filled with args.
void composeFormatted(int number, std::initializer_list<MessageArg> args);

// A blank and text appended, then the whole text cut to 79 characters.
void appendText(std::string_view text);
// The text followed by " <", name, "> ".
void appendName(std::string_view name);
// A blank, the old text, a blank and n: every number also puts a blank in front.
void appendNumber(long n);
// As appendNumber with the character itself.
void appendLetter(char c);

}  // namespace qv::libtext

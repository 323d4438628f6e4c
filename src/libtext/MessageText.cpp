/*
 * Composes the library error text, a single static string that the compose and append functions
 * read and replace through setCut, which holds it to kLibraryErrorMax characters. A compose call
 * starts a new text and the append calls extend whatever is there, so the compose has to come
 * first.
 */
#include "libtext/MessageText.h"

#include <string>

#include "catalogue/MessageCatalogue.h"

namespace qv::libtext {

namespace {

// The one library error text of the process.
std::string& errorText() {
    static std::string text;
    return text;
}

void setCut(std::string text) {
    if (text.size() > kLibraryErrorMax) {
        text.resize(kLibraryErrorMax);
    }
    errorText() = std::move(text);
}

bool isFlagOrWidth(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || (c >= '1' && c <= '9') ||
           c == '.';
}

}  // namespace

std::string libraryErrorText() {
    return errorText();
}

void setLibraryErrorText(std::string_view text) {
    setCut(std::string(text));
}

std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> args) {
    std::string out;
    auto next = args.begin();
    // Works from left to right, with next marking the first unused argument. For example "%-5d of
    // %s" with 12 and "R1" gives "12 of R1", since the width is skipped and not applied.
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags, width and precision are passed over; then optional "l"/"h" and the letter.
        std::size_t j = i + 1;
        while (j < format.size() && isFlagOrWidth(format[j])) {
            ++j;
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) {
            ++j;
        }
        if (j >= format.size() || std::string_view("sdiuc").find(format[j]) == std::string::npos) {
            // Only the "%" is copied and no argument is used up; the characters after it follow as
            // plain text in the next rounds.
            out += c;  // not a conversion we fill: copied as it stands
            continue;
        }
        char letter = format[j];
        if (next != args.end()) {
            const MessageArg& arg = *next++;
            if (const auto* text = std::get_if<std::string_view>(&arg)) {
                out += *text;
            } else if (letter == 'c') {
                out += static_cast<char>(std::get<long long>(arg));
            } else {
                out += std::to_string(std::get<long long>(arg));
            }
        }
        i = j;
    }
    return out;
}

void composeMessage(int number) {
    setCut(catalogue::GetMessageText(number));
}

void composeFormatted(int number, std::initializer_list<MessageArg> args) {
    setCut(formatMessage(catalogue::GetMessageText(number), args));
}

void appendText(std::string_view text) {
    // The limit counts the old text too: 75 characters, a blank and "ABCDEF" make 82, so only
    // "ABC" of the new text stays.
    std::string t = errorText() + " " + std::string(text);
    if (t.size() > kAppendedTextMax) {
        t.resize(kAppendedTextMax);
    }
    setCut(std::move(t));
}

void appendName(std::string_view name) {
    setCut(errorText() + " <" + std::string(name) + "> ");
}

void appendNumber(long n) {
    // Two calls with 7 and 9 after "Pin" give " Pin 7" and then "  Pin 7 9".
    setCut(" " + errorText() + " " + std::to_string(n));
}

void appendLetter(char c) {
    setCut(" " + errorText() + " " + std::string(1, c));
}

}  // namespace qv::libtext

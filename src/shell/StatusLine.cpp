/*
 * Keeps one text and one listener for the whole process, created on first use. The text is stored
 * before the listener is called, so a listener that reads StatusText gets the new value.
 */
#include "shell/StatusLine.h"

#include <utility>

namespace qv::shell {
namespace {

struct StatusLine {
    std::string text;
    StatusListener listener;
};

StatusLine& line() {
    static StatusLine state;
    return state;
}

}  // namespace

void SetStatusText(std::string_view text) {
    StatusLine& s = line();
    s.text.assign(text);
    if (s.listener) {
        s.listener(s.text);
    }
}

const std::string& StatusText() {
    return line().text;
}

StatusListener SetStatusListener(StatusListener listener) {
    return std::exchange(line().listener, std::move(listener));
}

}  // namespace qv::shell

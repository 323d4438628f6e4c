#pragma once
// How our command-line tools word a command line they cannot take: every message starts with
// the tool's name, a word that names no command is named back (with the command it most
// likely meant), and the last words say where the usage is. Set on the top-level parser
// before its subcommands are added, which take it over.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace qv::tools {

// The number of single-character edits that turn `a` into `b`.
inline std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The message for `word`, which names none of `app`'s commands.
inline std::string unknownCommandText(const CLI::App& app, const std::string& word) {
    std::string names;
    std::string nearest;
    std::size_t best = 3;  // at most two edits away
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        const std::string& name = sub->get_name();
        names += (names.empty() ? "" : ", ") + name;
        if (std::size_t d = editDistance(word, name); d < best) {
            best = d;
            nearest = name;
        }
    }
    std::string text = "unknown command \"" + word + "\"";
    if (!nearest.empty()) {
        text += ": did you mean \"" + nearest + "\"?";
    }
    return text + " (commands: " + names + ")";
}

// Sets the failure message of `app`, whose tool is called `tool`.
inline void useToolMessages(CLI::App& app, const std::string& tool) {
    app.failure_message([tool](const CLI::App* failed, const CLI::Error& e) {
        std::string text = e.what();
        // A word where the command should stand is left over before any command was taken.
        if (failed->get_parent() == nullptr && failed->get_subcommands().empty()) {
            for (const std::string& word : failed->remaining()) {
                if (!word.empty() && word[0] != '-') {
                    text = unknownCommandText(*failed, word);
                    break;
                }
            }
        }
        return tool + ": " + text + " (see " + tool + " --help)\n";
    });
}

}  // namespace qv::tools

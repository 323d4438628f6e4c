#include "CatalogueInput.h"

#include <map>
#include <memory>
#include <optional>

#include "ScratchFile.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"

namespace qv::fuzz {
namespace {

constexpr std::size_t kHeader = 14;
constexpr std::size_t kRecord = 36;

struct State {
    ScratchFile file{"catalogue", catalogue::kCatalogueFileName};
    std::string previousConfiguration;
};

std::unique_ptr<State> gState;

std::int64_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= std::uint32_t{p[i]} << (8 * i);
    }
    return bytes == 2 ? std::int64_t{static_cast<std::int16_t>(v)}
                      : std::int64_t{static_cast<std::int32_t>(v)};
}

// The number of a record's 20-byte field: blanks, an optional sign, digits. Nullopt where the
// format leaves the reading open (a tab or other white space before it, or a value beyond
// what an int holds), so that such a record is not checked.
std::optional<std::int32_t> recordNumber(const std::uint8_t* field) {
    std::size_t i = 0;
    while (i < 20 && field[i] == ' ') {
        ++i;
    }
    if (i < 20 && (field[i] == '\t' || field[i] == '\n' || field[i] == '\v' || field[i] == '\f' ||
                   field[i] == '\r')) {
        return std::nullopt;
    }
    bool negative = false;
    if (i < 20 && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    std::int64_t n = 0;
    for (; i < 20 && field[i] >= '0' && field[i] <= '9'; ++i) {
        n = n * 10 + (field[i] - '0');
        if (n > INT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -n : n);
}

struct Expected {
    int records = 0;                  // how many records carry the number
    std::optional<std::string> text;  // the stored text, where the file says it plainly
};

}  // namespace

CatalogueRun catalogueFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!gState) {
        gState = std::make_unique<State>();
        // The catalogue is found as at start-up: through the layout configuration file's
        // system directory.
        gState->previousConfiguration = shell::layoutConfigurationPath();
        std::string configuration = gState->file.sibling("boardwright.ini");
        platform::Profile(configuration)
            .write("directories", "SystemDir", gState->file.sibling(""));
        shell::setLayoutConfigurationPath(configuration);
    }
    CatalogueRun run;
    catalogue::CloseMessageCatalogue();
    if (!gState->file.write(data, size)) {
        run.problem = "cannot write the scratch file";
        return run;
    }
    const int rc = catalogue::LoadMessageCatalogue();
    if (rc != 0) {
        if (rc != -1) {
            run.problem = "load gives " + std::to_string(rc);
        } else if (!catalogue::GetMessageText(0).empty() || !catalogue::GetMessageText(1).empty()) {
            run.problem = "a catalogue that did not load gives texts";
        }
        return run;
    }
    run.loaded = true;
    if (size < kHeader) {
        return run;  // how a short file is refused is the reader's choice
    }

    // What the file says, read here byte by byte from the format.
    const std::int64_t tableLength = le(data + 2, 2);
    const std::int64_t messageCount = le(data + 4, 2);
    const std::int64_t textArea = std::int64_t{kHeader} + std::int64_t{kRecord} * tableLength;
    std::map<std::int32_t, Expected> numbers;
    bool everyNumberKnown = true;
    for (std::int64_t i = 0; i < messageCount; ++i) {
        const std::size_t at = kHeader + kRecord * static_cast<std::size_t>(i);
        if (at + kRecord > size) {
            everyNumberKnown = false;  // the reader may take such a file as it likes
            break;
        }
        const std::uint8_t* r = data + at;
        std::optional<std::int32_t> number = recordNumber(r + 16);
        if (!number) {
            everyNumberKnown = false;
            continue;
        }
        Expected& e = numbers[*number];
        e.records += 1;
        const std::int64_t position = textArea + le(r + 4, 4);
        const std::int64_t length = le(r + 8, 4) % 255;
        if (position < 0 || length < 0) {
            continue;  // how such a text reads is not said
        }
        std::string text;
        if (position < static_cast<std::int64_t>(size)) {
            text.assign(reinterpret_cast<const char*>(data) + position,
                        std::min<std::size_t>(static_cast<std::size_t>(length),
                                              size - static_cast<std::size_t>(position)));
        }
        text = text.substr(0, text.find('\0'));
        if (!text.empty() && text.back() == '$') {
            text.pop_back();
        }
        e.text = std::move(text);
    }

    if (!everyNumberKnown) {
        return run;  // an unchecked record might carry any of the numbers below
    }
    for (const auto& [number, e] : numbers) {
        // Texts that stand under two records may come from either.
        if (e.records != 1 || !e.text) {
            continue;
        }
        std::string got = catalogue::GetMessageText(number);
        const std::string& want = *e.text;
        // Longer texts are cut to the longest result; where is up to the reader.
        const bool matches =
            want.size() <= catalogue::kMaxMessageText
                ? got == want
                : got.size() <= catalogue::kMaxMessageText && want.compare(0, got.size(), got) == 0;
        if (!matches) {
            run.problem = "message " + std::to_string(number) + " reads \"" + got +
                          "\" where the file holds \"" + want + "\"";
            return run;
        }
        ++run.textsCompared;
    }
    // Numbers beside the loaded ones are not in the catalogue.
    for (const auto& [number, e] : numbers) {
        for (std::int64_t other : {std::int64_t{number} - 1, std::int64_t{number} + 1}) {
            if (other < INT32_MIN || other > INT32_MAX ||
                numbers.count(static_cast<std::int32_t>(other)) != 0) {
                continue;
            }
            if (!catalogue::GetMessageText(static_cast<int>(other)).empty()) {
                run.problem =
                    "message " + std::to_string(other) + " is not in the file but has a text";
                return run;
            }
        }
    }
    return run;
}

void finishCatalogueFuzz() {
    catalogue::CloseMessageCatalogue();
    if (gState) {
        shell::setLayoutConfigurationPath(gState->previousConfiguration);
    }
    gState.reset();
}

}  // namespace qv::fuzz

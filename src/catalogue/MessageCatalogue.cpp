#include "catalogue/MessageCatalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "shell/LayoutConfiguration.h"

namespace qv::catalogue {
namespace {

constexpr std::int64_t kHeaderSize = 14;
constexpr std::int64_t kRecordSize = 36;
constexpr std::size_t kNumberField = 20;

struct Slot {
    bool used = false;  // apart from the number: a message may well be numbered -1
    std::int32_t number = -1;
    std::int64_t position = 0;  // absolute file position of the text
    int length = 0;             // 0..254
};

std::int32_t readI32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t readI16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Leading blanks, an optional sign, digits up to the first other character.
std::int32_t parseNumber(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && p[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    std::int64_t v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        v = v * 10 + (p[i] - '0');
        if (v > INT32_MAX) {
            v = INT32_MAX;
        }
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

// The catalogue's slot hash. It only terminates for tables of more than five slots (n must
// shrink each round), so smaller tables take the plain remainder. The result is kept inside
// the table also for negative numbers.
std::size_t hashSlot(std::int32_t number, std::size_t slotCount) {
    const std::int64_t s = static_cast<std::int64_t>(slotCount);
    std::int64_t h = 0;
    if (s > 5) {
        std::int64_t n = number;
        while (n != 0) {
            h = (h + 3 * n) % s;
            n = (5 * n) / s;
        }
    } else {
        h = number % s;
    }
    if (h < 0) {
        h += s;
    }
    return static_cast<std::size_t>(h);
}

bool readExact(int fd, void* buf, std::size_t n, std::int64_t at) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

// A catalogue's table, read from an open file.
struct Table {
    std::vector<Slot> slots;
};

// Reads the header and the first messageCount records of `fd` into the slot table; nullopt
// when the file is shorter than its header and record table claim, or cannot be read.
std::optional<Table> readTable(int fd) {
    struct stat st {};
    unsigned char header[kHeaderSize];
    if (::fstat(fd, &st) != 0 || !readExact(fd, header, sizeof header, 0)) {
        return std::nullopt;
    }
    const std::int16_t tableLength = readI16(header + 2);
    const std::int16_t messageCount = readI16(header + 4);
    // A file shorter than its header and record table claim is refused rather than read past.
    const std::int64_t records = std::max<std::int64_t>(tableLength, messageCount);
    if (tableLength < 0 || messageCount < 0 || kHeaderSize + kRecordSize * records > st.st_size) {
        return std::nullopt;
    }

    std::vector<unsigned char> table(static_cast<std::size_t>(kRecordSize * messageCount));
    if (!table.empty() && !readExact(fd, table.data(), table.size(), kHeaderSize)) {
        return std::nullopt;
    }
    const std::size_t slotCount =
        static_cast<std::size_t>(messageCount) + static_cast<std::size_t>(messageCount) / 3;
    Table result;
    result.slots.resize(slotCount);
    std::vector<Slot>& slots = result.slots;
    const std::int64_t textArea = kHeaderSize + kRecordSize * tableLength;
    for (std::int64_t i = 0; i < messageCount; ++i) {
        const unsigned char* r = table.data() + kRecordSize * i;
        const std::int32_t number = parseNumber(r + 16, kNumberField);
        std::size_t slot = hashSlot(number, slotCount);
        while (slots[slot].used) {
            slot = (slot + 1) % slotCount;
        }
        slots[slot].used = true;
        slots[slot].number = number;
        slots[slot].position = textArea + readI32(r + 4);
        const std::int32_t length = readI32(r + 8) % 255;
        slots[slot].length = length < 0 ? 0 : length;
    }
    return result;
}

// The text of `number` in a table read from `fd`; nullopt when the number is not there.
std::optional<std::string> lookUp(int fd, const Table& table, int number) {
    const std::size_t n = table.slots.size();
    if (n == 0) {
        return std::nullopt;
    }
    std::size_t slot = hashSlot(number, n);
    // At most one round: a full table (one or two messages) must still report a miss.
    for (std::size_t probes = 0; probes < n; ++probes, slot = (slot + 1) % n) {
        const Slot& s = table.slots[slot];
        if (!s.used) {
            return std::nullopt;
        }
        if (s.number != number) {
            continue;
        }
        std::string text(static_cast<std::size_t>(s.length), '\0');
        std::size_t got = 0;
        if (s.position >= 0) {
            while (got < text.size()) {
                ssize_t r = ::pread(fd, text.data() + got, text.size() - got,
                                    s.position + static_cast<std::int64_t>(got));
                if (r < 0 && errno == EINTR) {
                    continue;
                }
                if (r <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(r);
            }
        }
        text.resize(got);  // a text running past the end of the file ends there
        if (std::size_t nul = text.find('\0'); nul != std::string::npos) {
            text.resize(nul);
        }
        if (!text.empty() && text.back() == '$') {
            text.pop_back();
        }
        if (text.size() > kMaxMessageText) {
            text.resize(kMaxMessageText);
        }
        return text;
    }
    return std::nullopt;
}

// The process-wide catalogue: its open file and its table.
struct Catalogue {
    int fd = -1;
    Table table;
    bool loaded = false;
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

int fail(int fd, const std::string& path) {
    if (fd >= 0) {
        ::close(fd);
    }
    std::printf("Failed to open: %s\n", path.c_str());
    std::fflush(stdout);
    return -1;
}

}  // namespace

int LoadMessageCatalogueFrom(const std::string& path) {
    Catalogue& c = catalogue();
    if (c.loaded) {
        return 0;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(fd, path);
    }
    std::optional<Table> table = readTable(fd);
    if (!table) {
        return fail(fd, path);
    }
    c.fd = fd;
    c.table = std::move(*table);
    c.loaded = true;
    return 0;
}

int LoadMessageCatalogue() {
    if (catalogue().loaded) {
        return 0;
    }
    return LoadMessageCatalogueFrom(
        shell::ResolveLayoutPath(shell::kDirSystem, kCatalogueFileName));
}

std::string GetMessageText(int number) {
    Catalogue& c = catalogue();
    if (LoadMessageCatalogue() != 0) {
        return {};
    }
    return lookUp(c.fd, c.table, number).value_or(std::string());
}

std::optional<std::string> ReadMessageTextFrom(const std::string& path, int number) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (std::optional<Table> table = readTable(fd)) {
        text = lookUp(fd, *table, number);
    }
    ::close(fd);
    return text;
}

void CloseMessageCatalogue() {
    Catalogue& c = catalogue();
    if (c.fd >= 0) {
        ::close(c.fd);
    }
    c = Catalogue{};
}

}  // namespace qv::catalogue

#include "workflows/WorkingFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "catalogue/MessageCatalogue.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "schematic_client/VDClient.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::workflows {
namespace {

constexpr std::string_view kTemporaryBase = "QRVANE00";
// Widest counter a name may end with: its limit must fit an unsigned 64-bit number.
constexpr size_t kMaxCounterWidth = 18;

// Anything of that name, a folder or a dangling link as well, makes the name taken.
bool pathTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string WorkingFile(const schematic_client::VDClient& schematic, std::string_view extension) {
    // The name is cut at its first "." so that "top.sch.1" gives "top". Only the file name is
    // cut: a project folder may well hold a dot.
    std::string name = platform::fileNamePart(schematic.schematicPath);
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        name.resize(dot);
    }
    name += extension;
    return platform::joinPath(schematic.workDir, name);
}

namespace {

// The names UniqueFileName tries: the base's name without its trailing digits, followed by
// the numbers first..limit of `width` digits, in the base's folder.
struct NumberedNames {
    platform::PathParts parts;
    std::string stem;
    std::string extension;
    size_t width = 0;
    unsigned long long first = 1;
    unsigned long long limit = 0;  // 0: the counter is too wide to be counted

    std::string at(unsigned long long n) const {
        char number[32];
        std::snprintf(number, sizeof number, "%0*llu", static_cast<int>(width), n);
        return platform::makePath(parts.drive, parts.dir, stem + number, extension);
    }
    std::string folder() const {
        std::string f = parts.drive + parts.dir;
        if (f.size() > 1 && platform::isSeparator(f.back())) {
            f.pop_back();
        }
        return f.empty() ? std::string(".") : f;
    }
};

NumberedNames numberedNames(std::string_view basePath, std::string_view extension) {
    std::string base(basePath);
    if (base.empty()) {
        base = platform::temporaryDirectory() + std::string(kTemporaryBase);
    }
    NumberedNames names;
    names.parts = platform::splitPath(base);
    names.extension = extension;
    const std::string& name = names.parts.base;
    size_t digits = 0;
    while (digits < name.size() &&
           std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) {
        ++digits;
    }
    names.width = std::max<size_t>(digits, 2);
    names.stem = name.substr(0, name.size() - digits);
    if (names.width > kMaxCounterWidth) {
        return names;
    }
    names.first = (digits == 0 ? 0 : std::stoull(name.substr(names.stem.size()))) + 1;
    for (size_t i = 0; i < names.width; ++i) {
        names.limit = names.limit * 10 + 9;
    }
    return names;
}

}  // namespace

std::optional<std::string> UniqueFileName(std::string_view basePath, std::string_view extension) {
    const NumberedNames names = numberedNames(basePath, extension);
    for (unsigned long long n = names.first; n <= names.limit; ++n) {
        std::string path = names.at(n);
        if (!pathTaken(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FreeFileName(std::string_view basePath, std::string_view extension,
                                        std::string_view purpose) {
    std::optional<std::string> path = UniqueFileName(basePath, extension);
    if (path) {
        return path;
    }
    const NumberedNames names = numberedNames(basePath, extension);
    std::string text = "No free file name is left in the folder \"" + names.folder() + "\" for " +
                       std::string(purpose) + ": ";
    if (names.first <= names.limit) {
        text += platform::splitPath(names.at(names.first)).base + std::string(extension) + " to " +
                platform::splitPath(names.at(names.limit)).base + std::string(extension) +
                " are all taken. Remove the ones no longer needed.";
    } else {
        text += "no number of " + std::to_string(names.width) + " digits follows the name " +
                names.parts.base + ".";
    }
    shell::StdDialog dialog;
    dialog.DisplayMessage(text, shell::kMsgWarning);
    return std::nullopt;
}

ScratchFiles::~ScratchFiles() {
    for (const std::string& path : paths_) {
        platform::deleteFile(path);
    }
}

void ScratchFiles::add(const std::string& path) {
    paths_.push_back(path);
}

void ScratchFiles::keep(const std::string& path) {
    std::erase(paths_, path);
}

namespace {

// One pass of a rules filter over `path` into the temporary file beside it. `keep` sees each
// line with what the filter knows of the design rules block and says whether to copy it.
enum class BlockPlace {
    Outside,  // not in the block
    Header,   // the block's first line, or a line between it and its "{"
    Inside,   // from the "{" line through the matching "}" line
};

class RulesFilter {
  public:
    explicit RulesFilter(const std::string& path)
        : path_(path), temporary_(temporaryPathBeside(path)) {}

    // Opens both files; message 127 with the path that failed.
    bool open() {
        in_.open(path_, std::ios::binary);
        if (!in_) {
            shell::ShowMessage(shell::kStrCannotOpenFile, shell::kMsgWarning, path_.c_str());
            return false;
        }
        out_.open(temporary_, std::ios::binary | std::ios::trunc);
        if (!out_) {
            shell::ShowMessage(shell::kStrCannotOpenFile, shell::kMsgWarning, temporary_.c_str());
            return false;
        }
        return true;
    }

    // Reads the next line (whole, whatever its length) and says where it stands.
    bool next(std::string& line, BlockPlace& place) {
        if (!std::getline(in_, line)) {
            return false;
        }
        lineEnd_ = in_.eof() ? "" : "\n";
        if (state_ == BlockPlace::Outside && !rulesStart_.empty() &&
            line.starts_with(rulesStart_)) {
            state_ = BlockPlace::Header;
        }
        if (state_ != BlockPlace::Outside && !line.empty()) {
            if (line.front() == '{') {
                ++depth_;
                state_ = BlockPlace::Inside;
            } else if (line.front() == '}' && state_ == BlockPlace::Inside) {
                --depth_;
            }
        }
        place = state_;
        if (state_ == BlockPlace::Inside && depth_ < 1) {
            // The closing line belongs to the block; what follows does not.
            state_ = BlockPlace::Outside;
            depth_ = 0;
        }
        return true;
    }

    void write(const std::string& line) { out_ << line << lineEnd_; }

    // Puts the filtered text in place of the file. False (temporary removed) on a failure.
    bool finish() {
        in_.close();
        out_.close();
        if (!out_ || !platform::moveFile(temporary_, path_)) {
            platform::deleteFile(temporary_);
            shell::ShowMessage(shell::kStrCannotOpenFile, shell::kMsgWarning, path_.c_str());
            return false;
        }
        return true;
    }

    void abandon() {
        in_.close();
        out_.close();
        platform::deleteFile(temporary_);
    }

  private:
    static std::string temporaryPathBeside(const std::string& path) {
        platform::PathParts parts = platform::splitPath(path);
        return parts.drive + parts.dir + std::string(kFilterTemporaryName);
    }

    std::string path_;
    std::string temporary_;
    std::ifstream in_;
    std::ofstream out_;
    std::string rulesStart_ = catalogue::GetMessageText(111141);
    BlockPlace state_ = BlockPlace::Outside;
    int depth_ = 0;
    const char* lineEnd_ = "\n";
};

}  // namespace

int KeepRulesOnly(const std::string& path) {
    RulesFilter filter(path);
    if (!filter.open()) {
        return 0;
    }
    const std::string format = catalogue::GetMessageText(1759).substr(0, 6);
    const std::string units = catalogue::GetMessageText(27);
    std::string line;
    BlockPlace place;
    if (!filter.next(line, place)) {
        filter.abandon();
        return 0;
    }
    filter.write(line);
    while (filter.next(line, place)) {
        bool keep = place != BlockPlace::Outside || (!format.empty() && line.starts_with(format)) ||
                    (!units.empty() && line.starts_with(units));
        if (keep) {
            filter.write(line);
        }
    }
    return filter.finish() ? 1 : 0;
}

int RemoveRules(const std::string& path) {
    RulesFilter filter(path);
    if (!filter.open()) {
        return 0;
    }
    const std::string rulesStart = catalogue::GetMessageText(111141);
    std::string line;
    BlockPlace place;
    while (filter.next(line, place)) {
        bool blockStart =
            place == BlockPlace::Header && !rulesStart.empty() && line.starts_with(rulesStart);
        if (place == BlockPlace::Inside || blockStart) {
            continue;
        }
        filter.write(line);
    }
    return filter.finish() ? 1 : 0;
}

}  // namespace qv::workflows

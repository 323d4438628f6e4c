#pragma once
// The one file a fuzz input runner hands to its reader: the readers take paths, so each input
// is written to the same file in a folder of its own under the temporary folder, made once
// per process and removed with the object.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qv::fuzz {

class ScratchFile {
  public:
    // `name` is the file's name inside the folder ("input.PXR", "boardwright.mdb", ...).
    ScratchFile(const std::string& target, const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("qv-" + target + "-fuzz-" + std::to_string(::getpid()))),
          path_((dir_ / name).string()) {
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    // A further file beside it.
    std::string sibling(const std::string& name) const { return (dir_ / name).string(); }

    // Replaces the file's contents with the input; false when it could not be written whole.
    bool write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out.flush());
    }

    // Any file's contents replaced with `text`; and a whole file read (false when it is not
    // there).
    static bool writeTo(const std::string& path, std::string_view text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out.flush());
    }
    static bool readFrom(const std::string& path, std::string& text) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            text.clear();
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

  private:
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace qv::fuzz

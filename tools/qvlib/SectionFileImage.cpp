/*
 * Holds a section file in memory and decodes its header and index entries from the copied bytes.
 * The loader turns away what is not a regular file, copies the rest to its end and decodes the
 * header last. entry reads from that copy without a bounds check of its own, so indexFits has to
 * hold before the slots below the header's capacity are decoded.
 */
#include "SectionFileImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/FileLock.h"
#include "platform/Files.h"

namespace qv::tools {

bool SectionFileImage::indexFits() const {
    // The capacity's range is tested first, so the start of the data area is computed only from a
    // value between 0 and the maximum.
    return header.capacity >= 0 && header.capacity <= sectionfile::kLibFileMaxCapacity &&
           header.count >= 0 && header.count <= header.capacity &&
           sectionfile::libFileDataStart(header.capacity) <= size();
}

sectionfile::LibFileEntry SectionFileImage::entry(std::int32_t slot) const {
    sectionfile::LibFileEntry e =
        sectionfile::decodeEntry(at(sectionfile::libFileSlotOffset(slot)));
    e.position = slot;
    return e;
}

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

bool loadSectionFile(const std::string& path, SectionFileImage& image, std::ostream& err) {
    // A file its owner may not read is not read, also by an administrator.
    if (std::string why = platform::readProblem(path); !why.empty()) {
        err << "qvlib: cannot open " << path << ": " << why << "\n";
        return false;
    }
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; the regular file test
    // below then refuses it.
    Descriptor d{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (d.fd < 0) {
        err << "qvlib: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err << "qvlib: cannot open " << path << ": not a regular file\n";
        return false;
    }
    if (platform::lockRange(d.fd, 0, sectionfile::kLibFileHeaderSize) ==
        platform::LockResult::Busy) {
        err << "qvlib: cannot read " << path << ": its header stays locked by another program\n";
        return false;
    }
    // An image that was loaded before would otherwise keep its old bytes in front of the new ones.
    image.bytes.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            err << "qvlib: cannot read " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
        if (n == 0) {
            break;
        }
        image.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    platform::unlockRange(d.fd, 0, sectionfile::kLibFileHeaderSize);
    // Tested before decoding, since the header is taken from the first bytes of the copy.
    if (image.size() < sectionfile::kLibFileHeaderSize) {
        err << "qvlib: " << path << " is not a section file: " << image.size()
            << " bytes, shorter than the 24-byte header\n";
        return false;
    }
    image.header = sectionfile::decodeHeader(image.at(0));
    return true;
}

}  // namespace qv::tools

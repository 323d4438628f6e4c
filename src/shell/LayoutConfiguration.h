#pragma once
// The layout application's configuration file: finding it, reading and writing its values, and
// placing file names in the layout application's directories.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::shell {

// The layout application's class id, in its braced text form.
inline constexpr std::string_view kLayoutClassId = "{8E4B2A61-3F7C-4D95-A0B8-6C1D27E94F35}";

// Registry key whose unnamed value is the layout application's server command.
std::string LayoutServerKey();

// Directory kinds of the layout application (keys of the "directories" section).
enum LayoutDirectory : int {
    kDirSystem = 0,
    kDirUser = 1,
    kDirFile = 2,
    kDirCam = 3,
    kDirBitmap = 4,  // the system directory's "bitmap/" folder
    kDirNone = 5,    // no directory and no separator
    kDirLibrary = 6,
    kDirVBScript = 7,
};

// Longest value read from the file and longest resolved path; longer ones are refused.
inline constexpr std::size_t kLayoutValueMax = 255;

// While the layout client holds the layout application, it answers with the application's
// program path; otherwise with nullopt. Returns the previous provider.
using LayoutProgramPathProvider = std::function<std::optional<std::string>()>;
LayoutProgramPathProvider SetLayoutProgramPathProvider(LayoutProgramPathProvider provider);

// Finds the configuration file and stores its path (see layoutConfigurationPath()): beside the
// running application's program, else beside the registered server, else on the file search
// path. 1 when found; 0 after showing message 102 as an error.
int LocateLayoutConfiguration();

// The value of section/key, or `fallback` when section or key is empty, the value is absent
// or empty, or it is longer than `maxLength` (the user is told). Most values are read into
// 255-character buffers; a caller with a larger one says so.
std::string ReadLayoutSetting(std::string_view section, std::string_view key,
                              std::string_view fallback = {},
                              std::size_t maxLength = kLayoutValueMax);

// Writes section/key = value (nullopt deletes the key) when section and key are both given.
// False when nothing was written.
bool WriteLayoutSetting(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value);

// Paths the configuration file keeps (its directories, the library list's folders) are
// relative to the file's own folder or absolute, so an installation can be copied or moved
// whole. LayoutPathFromStored reads one as a path to use (a relative one taken from that
// folder); LayoutPathToStored gives the text to keep for a path (relative when it lies inside
// that folder; a relative path is first taken from the current folder). Both leave the text
// as it is while no configuration file is known.
std::string LayoutPathFromStored(std::string_view stored);
std::string LayoutPathToStored(std::string_view path);

// `fileName` itself when it has a drive or directory part; otherwise the directory of `kind`
// with a separator (none for kDirNone), "bitmap/" for kDirBitmap, then the name. Empty (and
// the user told) when the result would exceed kLayoutValueMax characters. A relative directory
// is taken from the configuration file's folder (LayoutPathFromStored).
std::string ResolveLayoutPath(int kind, std::string_view fileName = {});

}  // namespace qv::shell

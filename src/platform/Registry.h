#pragma once
// The registry, kept in a file in initialization-file form: one section per full key path
// ("HKEY_CLASSES_ROOT\CLSID\{...}\LocalServer32"), one key per value name, "@" for the
// unnamed (default) value. The simulated peers write their entries here when installed.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Profile.h"

namespace qv::platform {

class Registry {
  public:
    // $QUORVANE_REGISTRY, else $XDG_CONFIG_HOME/quorvane/registry.ini (~/.config when unset).
    static std::string defaultPath();

    Registry() : Registry(defaultPath()) {}
    explicit Registry(std::string path) : file_(std::move(path)) {}

    const std::string& path() const { return file_.path(); }

    // True when the key exists, whatever values it holds.
    bool keyExists(std::string_view keyPath) const { return file_.hasSection(keyPath); }

    // An empty value name means the unnamed value.
    std::optional<std::string> read(std::string_view keyPath,
                                    std::string_view valueName = {}) const;
    bool write(std::string_view keyPath, std::string_view valueName, std::string_view value) const;
    bool remove(std::string_view keyPath, std::string_view valueName) const;

  private:
    Profile file_;
};

// The folder that plays the Windows directory: $QUORVANE_WINDIR, else
// $XDG_CONFIG_HOME/quorvane (~/.config/quorvane when unset). No trailing separator.
std::string windowsDirectory();

// $XDG_CONFIG_HOME/quorvane, or ~/.config/quorvane.
std::string userConfigDirectory();

}  // namespace qv::platform

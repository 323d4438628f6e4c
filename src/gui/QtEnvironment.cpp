#include "gui/QtEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <string>

namespace qv::gui {
namespace {

// A folder of this user alone: a real folder (not a link), owned by the user, closed to others.
bool isPrivateFolder(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void dropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    if (previousHandler()) {
        previousHandler()(type, context, message);
    }
}

}  // namespace

void PrepareRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) {
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string folder = base + "/quorvane-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    if (!isPrivateFolder(folder)) {
        // Taken by someone else, or opened up: a new one of our own.
        std::string name = base + "/quorvane-runtime-XXXXXX";
        if (!::mkdtemp(name.data())) {
            return;  // Qt falls back on its own folder, and says so
        }
        folder = name;
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

void IgnoreSizeHintWarnings() {
    QtMessageHandler previous = qInstallMessageHandler(dropSizeHintWarnings);
    if (previous != dropSizeHintWarnings) {
        previousHandler() = previous;
    }
}

}  // namespace qv::gui

#pragma once
// A scratch world for the library database tests: a layout configuration file whose library
// folder is a scratch folder, the simulated layout application's catalogue, a scripted
// desktop, and a fresh engine. Everything is put back afterwards.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libtext/MessageText.h"
#include "libtext/PartTypeRecord.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"

namespace qv::libdb::test {

class LibraryWorld {
  public:
    LibraryWorld() {
        libs = dir.path() + "/libs/";
        platform::ensureDirectory(libs);
        config = dir.file("bw.ini");
        qv::test::writeFile(config, "[directories]\nLibDir=" + libs + "\n");
        shell::setLayoutConfigurationPath(config);
        catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB);
        sectionfile::LibFileInit();
        SetLibraryFolder("");
        libtext::setLibraryErrorText("");
        savedMode = libraryStoreMode();
    }
    ~LibraryWorld() {
        ReleaseLibrarySet();
        sectionfile::LibFileInit();
        catalogue::CloseMessageCatalogue();
        shell::setLayoutConfigurationPath("");
        SetLibraryFolder("");
        setLibraryStoreMode(savedMode);
    }

    // The list value under key LibN, nullopt when absent.
    std::optional<std::string> listValue(int n) const {
        return platform::Profile(config).read("Libraries", "Lib" + std::to_string(n));
    }
    void setListValue(int n, const std::string& value) const {
        platform::Profile(config).write("Libraries", "Lib" + std::to_string(n), value);
    }

    qv::test::TempDir dir;
    qv::test::FakeDesktop desktop;
    std::string libs;
    std::string config;
    int savedMode = 0;
};

// A part type record with a name, one decal and an optional "@" text.
inline std::unique_ptr<libtext::PartTypeRecord> partType(const std::string& name,
                                                         const std::string& at = {}) {
    auto r = std::make_unique<libtext::PartTypeRecord>();
    r->setName(name);
    r->addDecalName("DIP14");
    r->setAtLineText(at);
    return r;
}

// The stored entry under key (position -1 when there is none).
inline sectionfile::LibFileEntry findEntry(int handle, const std::string& key) {
    sectionfile::LibFileEntry e;
    e.setKey(key);
    if (sectionfile::LibFileFind(handle, e) != sectionfile::LF_OK) {
        e.position = -1;
    }
    return e;
}

inline std::vector<unsigned char> body(int handle, const sectionfile::LibFileEntry& e) {
    std::vector<unsigned char> out(static_cast<std::size_t>(e.dataLength));
    if (sectionfile::LibFileReadData(handle, e, 0, e.dataLength, out.data()) !=
        sectionfile::LF_OK) {
        out.clear();
    }
    return out;
}

}  // namespace qv::libdb::test

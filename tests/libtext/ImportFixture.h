#pragma once
// A scratch layout installation for import tests: a layout configuration file whose SystemDir
// is the simulated layout application's catalogue folder, one fresh library "lib" in it, a
// scripted desktop, and the import log printed into a string.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "app/AppPaths.h"
#include "libdb/ImportLog.h"
#include "libdb/ItemStore.h"
#include "libdb/LibFile.h"
#include "libdb/LibrarySet.h"
#include "libdb/MessageCatalogue.h"
#include "libtext/MessageText.h"
#include "libtext/Units.h"
#include "platform/Profile.h"
#include "support/FakeDesktop.h"

namespace qv::test {

class ImportFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        config = dir.file("boardwright.ini");
        platform::Profile(config).write(
            "directories", "SystemDir",
            std::filesystem::path(QV_BOARDWRIGHT_MDB).parent_path().string());
        app::setLayoutConfigurationPath(config);
        ASSERT_EQ(libdb::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB), 0);
        libFolder = dir.path() + "/libs/";
        std::filesystem::create_directories(libFolder);
        {
            libdb::LibrarySet set;
            set.LoadLibraryList();
            ASSERT_EQ(set.CreateLibrary("lib", libFolder), 0);
        }
        logHost = std::make_unique<libdb::PrintLogHost>(dir.path() + "/", shownLog);
        previousHost = libdb::setImportLogHost(logHost.get());
        savedMode = libdb::libraryStoreMode();
        libtext::setUnitMode(libtext::kUnitNotSet);
        libtext::setLibraryErrorText("");
    }
    void TearDown() override {
        libdb::CloseImportLog();
        libdb::setImportLogHost(previousHost);
        libdb::setLibraryStoreMode(savedMode);
    }

    // Writes text as an ASCII file in the scratch folder; its path.
    std::string asciiFile(const std::string& text, const std::string& name = "parts.txt") {
        std::string path = dir.file(name);
        writeFile(path, text);
        return path;
    }

    std::string pt3() const { return libFolder + "lib.pt3"; }
    std::string libraryName() const { return libFolder + "lib"; }

    // The stored encoding of key in the library's part types file; empty when it is not there.
    std::string storedBody(const std::string& key) {
        int readOnly = 1;
        int handle = -1;
        if (libdb::LibFileOpen(pt3(), 1, 0, nullptr, readOnly, handle) != libdb::LF_OK) {
            ADD_FAILURE() << "cannot open " << pt3();
            return {};
        }
        libdb::LibFileEntry entry;
        entry.setKey(key);
        std::string body;
        if (libdb::LibFileFind(handle, entry) == libdb::LF_OK) {
            body.resize(static_cast<std::size_t>(entry.dataLength));
            EXPECT_EQ(libdb::LibFileReadData(handle, entry, 0, entry.dataLength, body.data()),
                      libdb::LF_OK);
        }
        libdb::LibFileClose(handle);
        return body;
    }

    TempDir dir;
    FakeDesktop desktop;
    std::string config;
    std::string libFolder;
    std::ostringstream shownLog;
    std::unique_ptr<libdb::PrintLogHost> logHost;
    libdb::ImportLogHost* previousHost = nullptr;
    int savedMode = 0;
};

}  // namespace qv::test

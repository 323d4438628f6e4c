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
#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libtext/ImportLog.h"
#include "libtext/MessageText.h"
#include "libtext/Units.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"

namespace qv::test {

class ImportFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        config = dir.file("boardwright.ini");
        platform::Profile(config).write(
            "directories", "SystemDir",
            std::filesystem::path(QV_BOARDWRIGHT_MDB).parent_path().string());
        shell::setLayoutConfigurationPath(config);
        ASSERT_EQ(catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB), 0);
        libFolder = dir.path() + "/libs/";
        std::filesystem::create_directories(libFolder);
        {
            libdb::LibrarySet set;
            set.LoadLibraryList();
            ASSERT_EQ(set.CreateLibrary("lib", libFolder), 0);
        }
        logHost = std::make_unique<libtext::PrintLogHost>(dir.path() + "/", shownLog);
        previousHost = libtext::setImportLogHost(logHost.get());
        savedMode = libdb::libraryStoreMode();
        libtext::setUnitMode(libtext::kUnitNotSet);
        libtext::setLibraryErrorText("");
    }
    void TearDown() override {
        libtext::CloseImportLog();
        libtext::setImportLogHost(previousHost);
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
        if (sectionfile::LibFileOpen(pt3(), 1, 0, nullptr, readOnly, handle) !=
            sectionfile::LF_OK) {
            ADD_FAILURE() << "cannot open " << pt3();
            return {};
        }
        sectionfile::LibFileEntry entry;
        entry.setKey(key);
        std::string body;
        if (sectionfile::LibFileFind(handle, entry) == sectionfile::LF_OK) {
            body.resize(static_cast<std::size_t>(entry.dataLength));
            EXPECT_EQ(sectionfile::LibFileReadData(handle, entry, 0, entry.dataLength, body.data()),
                      sectionfile::LF_OK);
        }
        sectionfile::LibFileClose(handle);
        return body;
    }

    TempDir dir;
    FakeDesktop desktop;
    std::string config;
    std::string libFolder;
    std::ostringstream shownLog;
    std::unique_ptr<libtext::PrintLogHost> logHost;
    libtext::ImportLogHost* previousHost = nullptr;
    int savedMode = 0;
};

}  // namespace qv::test

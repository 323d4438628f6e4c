// The Library page: the library list as it is shown and matched against the recorded library,
// the import mode, and "Ne&w Library".

#include <gtest/gtest.h>

#include <filesystem>

#include "app/CQuorvaneApp.h"
#include "app/LibraryPageModel.h"
#include "libdb/LibraryTestSupport.h"

namespace qv::app {
namespace {

using libdb::test::LibraryWorld;

TEST(LibraryListText, ShortensLongFoldersAndNames) {
    const std::string folder60 = "/" + std::string(58, 'f') + "/";
    const std::string name20 = "abcdefghijklmnopqrst";
    struct Case {
        std::string folder, name, text;
    } cases[] = {
        {"/a/", "lib1", "/a/lib1"},
        {folder60, "lib", "..." + folder60.substr(13) + "lib"},
        {"/" + std::string(48, 'g') + "/", "x", "/" + std::string(48, 'g') + "/x"},  // 50: kept
        {"/a/", name20, "/a/abcdefghijklm..."},
        {"/a/", "abcdefghijklmnop", "/a/abcdefghijklmnop"},  // 16: kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryListText(c.folder, c.name), c.text) << c.folder << c.name;
    }
}

class LibraryPageTest : public ::testing::Test {
  protected:
    void list(std::initializer_list<std::string> values) {
        int n = 1;
        for (const std::string& value : values) {
            world.setListValue(n++, value);
        }
    }

    LibraryWorld world;
    CQuorvaneApp app;
    LibraryPageModel page{app};
};

TEST_F(LibraryPageTest, ListsTheLibrariesAndRecordsTheOnePicked) {
    const std::string longFolder = "/" + std::string(58, 'f') + "/";
    list({R"("lib1" "/a/" YYN)", R"("lib2" "/b/" YYN)",
          "\"partsforthemainboard\" \"" + longFolder + "\" YYN"});

    page.activate();
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[0].text, "/a/lib1");
    EXPECT_EQ(page.entries[1].fullText, "/b/lib2");
    EXPECT_EQ(page.entries[2].text, "..." + longFolder.substr(13) + "partsforthema...");
    // An empty recorded name matches the first line, and stays empty.
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(app.libraryName(), "");
    EXPECT_TRUE(world.desktop.boxes.empty());

    page.onLibraryChange(2);
    EXPECT_EQ(app.libraryName(), longFolder + "partsforthemainboard");
    page.onLibraryChange(1);
    EXPECT_EQ(app.libraryName(), "/b/lib2");

    // Shown again: the recorded library is found again, ignoring case.
    app.setLibraryName("/B/LIB2");
    page.activate();
    EXPECT_EQ(page.selected, 1);
    EXPECT_EQ(app.libraryName(), "/B/LIB2");

    // A recorded library that is no longer listed gives way to the first one.
    app.setLibraryName("/gone/lib");
    page.activate();
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(app.libraryName(), "/a/lib1");
}

TEST_F(LibraryPageTest, AnEmptyListIsReportedEachTimeThePageIsShown) {
    app.setLibraryName("/a/lib1");
    page.activate();
    page.activate();
    EXPECT_TRUE(page.entries.empty());
    EXPECT_FALSE(page.selected.has_value());
    EXPECT_EQ(app.libraryName(), "/a/lib1");
    ASSERT_EQ(world.desktop.boxes.size(), 2u);
    EXPECT_EQ(world.desktop.boxes[0].text, "Boardwright Library List is empty.");
    EXPECT_EQ(world.desktop.boxes[0].caption, "Quorvane - Warning");
}

TEST_F(LibraryPageTest, ImportModeChangesAtOnce) {
    app.libraryPartOverwriteMode = 2;
    page.initialize();
    EXPECT_EQ(page.overwriteMode, 2);
    page.onImportMode(0);
    EXPECT_EQ(app.libraryPartOverwriteMode, 0);
    page.onImportMode(7);  // no such button
    EXPECT_EQ(app.libraryPartOverwriteMode, 0);
}

TEST_F(LibraryPageTest, NewLibraryMakesTheFilesListsAndRecordsIt) {
    list({R"("old" "/a/" YYN)"});
    page.activate();

    // Cancelled: nothing happens. The prompt opens in the installation's library folder, even
    // after an import from a text file elsewhere.
    libdb::SetLibraryFolder(world.dir.path() + "/project/");
    page.onNewLibrary();
    ASSERT_EQ(world.desktop.prompts.size(), 1u);
    const shell::FilePromptRequest& asked = world.desktop.prompts[0].request;
    EXPECT_TRUE(world.desktop.prompts[0].save);
    EXPECT_EQ(asked.title, "New Library");
    EXPECT_EQ(asked.defaultExtension, "pt3");
    EXPECT_EQ(asked.filter, "Library Files (*.pt3) |*.pt3 ||");
    EXPECT_EQ(asked.fileName, "default.pt3");
    EXPECT_EQ(asked.initialDirectory, world.libs);
    EXPECT_EQ(page.entries.size(), 1u);

    const std::string folder = world.dir.path() + "/mine/";
    std::filesystem::create_directories(folder);
    world.desktop.promptResults.push_back(folder + "mylib.pt3");
    page.onNewLibrary();
    for (const char* ext : {".pt3", ".pd3", ".ld3", ".ln3"}) {
        EXPECT_TRUE(std::filesystem::exists(folder + "mylib" + ext)) << ext;
    }
    EXPECT_EQ(world.listValue(2), "\"mylib\" \"mine/\" YYY");  // beside the configuration file
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].text, folder + "mylib");
    EXPECT_EQ(page.entries[0].fullText, folder + "mylib");
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(app.libraryName(), folder + "mylib");

    // The next prompt offers the folder of the library made last.
    page.onNewLibrary();
    EXPECT_EQ(world.desktop.prompts.back().request.initialDirectory, folder);
}

}  // namespace
}  // namespace qv::app

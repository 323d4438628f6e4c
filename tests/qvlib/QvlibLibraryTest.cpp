// The library list commands of qvlib and its show command, run as the built program.

#include <gtest/gtest.h>

#include <filesystem>

#include "libdb/LibraryTestSupport.h"
#include "platform/Paths.h"

namespace qv::libdb {
namespace {

using qv::test::readFile;
using qv::test::TempDir;
using qv::test::writeFile;

using qv::test::ToolRun;

// Runs the built qvlib and waits for its result, so a test sees what a user sees: exit code,
// standard output and standard error.
ToolRun qvlib(const std::vector<std::string>& args) {
    return qv::test::runTool(qv::test::builtProgram("qvlib"), args);
}

// A layout configuration file whose system folder holds the simulated catalogue.
std::string writeConfig(const TempDir& dir, const std::string& list) {
    // The catalogue's own folder, drive included, becomes SystemDir; the file name part of the
    // split path is dropped.
    platform::PathParts mdb = platform::splitPath(QV_BOARDWRIGHT_MDB);
    std::string config = dir.file("bw.ini");
    // The list text goes in unchanged after [Libraries], so a caller ends each entry with its own
    // newline; an empty string leaves the section without entries.
    writeFile(config, "[directories]\nSystemDir=" + mdb.drive + mdb.dir + "\n[Libraries]\n" + list);
    return config;
}

TEST(QvlibLibraries, LibsPrintsTheListAsTheProgramReadsIt) {
    TempDir dir;
    // The numbering has a gap on purpose: with no Lib3, reading stops after Lib2 and Lib4 does not
    // appear in the output. Lib1's folder lacks a final separator and Lib2's flags are NNY, which
    // gives the reader something to normalise.
    std::string config = writeConfig(dir,
                                     "Lib1=\"lib\" \"C:\\parts\" YYN\n"
                                     "Lib2=\"b\" \"/b/\" NNY\n"
                                     "Lib4=\"d\" \"/d/\" YYY\n");
    ToolRun r = qvlib({"libs", "--config", config});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Printed positions count from 0, so Lib1 is 0. The folder C:\parts gains a closing slash, and
    // NNY comes back as NYY while YYN stays as it was.
    EXPECT_EQ(r.out, "0\tlib\tC:\\parts/\tYYN\n1\tb\t/b/\tNYY\n");

    // A configuration file that does not exist gives status 2, and the message must name it.
    ToolRun missing = qvlib({"libs", "--config", dir.file("none.ini")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.ini"), std::string::npos);
}

TEST(QvlibLibraries, NewLibraryCreatesFilesAndListsItSearchedAndShared) {
    TempDir dir;
    std::string config = writeConfig(dir, "Lib1=\"old\" \"/o/\" YYN\n");
    // The target is a folder and a library name without extension. The new entry goes behind the
    // existing one, hence position 1.
    ToolRun r = qvlib({"new-library", "--config", config, dir.path() + "/mylib.pt3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\tmylib\t" + dir.path() + "/\tYYY\n");
    // Four files share the base name. Each is an empty section file with room for 256 entries: a
    // 24-byte header and 256 slots of 64 bytes, 24 + 16384 = 16408.
    for (const char* ext : {".pt3", ".pd3", ".ld3", ".ln3"}) {
        EXPECT_EQ(readFile(dir.path() + "/mylib" + ext).size(), 16408u) << ext;
    }
    // A second run reads the configuration file afresh, which proves that new-library wrote the
    // entry to disk and kept the old one in front of it.
    ToolRun libs = qvlib({"libs", "--config", config});
    EXPECT_EQ(libs.out, "0\told\t/o/\tYYN\n1\tmylib\t" + dir.path() + "/\tYYY\n");

    // A missing folder is not created. The status is 1, unlike the 2 of an unreadable
    // configuration, and two messages must both arrive: the program's general warning and the line
    // giving the reason.
    ToolRun bad = qvlib({"new-library", "--config", config, dir.path() + "/nofolder/x"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("qvlib: Quorvane - Warning: Could not create library files"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("qvlib: cannot create library x in " + dir.path() +
                           "/nofolder/: the folder: no such file or directory"),
              std::string::npos)
        << bad.err;
}

// A relative folder is the configuration file's, as the list's own folders are, wherever
// qvlib runs; the list keeps it relative; a folder outside stays absolute.
TEST(QvlibLibraries, NewLibraryReadsARelativeFolderFromTheConfigurationFilesFolder) {
    TempDir dir;
    const std::string configFolder = dir.file("bw");
    std::filesystem::create_directories(configFolder + "/lib");
    // This folder exists so that resolving lib/demo against the working folder would succeed
    // there; the check that demo.pt3 is absent from it then catches the mistake.
    std::filesystem::create_directories(dir.file("elsewhere/lib"));
    platform::PathParts mdb = platform::splitPath(QV_BOARDWRIGHT_MDB);
    const std::string config = configFolder + "/bw.ini";
    writeFile(config, "[directories]\nSystemDir=" + mdb.drive + mdb.dir + "\n[Libraries]\n");
    // Runs from the elsewhere folder, so ../bw/bw.ini reaches the configuration while a relative
    // target has two folders it could mean.
    auto newLibrary = [&](const std::string& target) {
        return qv::test::runTool(qv::test::builtProgram("qvlib"),
                                 {"new-library", "--config", "../bw/bw.ini", target}, {},
                                 dir.file("elsewhere"));
    };
    ToolRun inside = newLibrary("lib/demo");
    EXPECT_EQ(inside.exitCode, 0) << inside.err;
    // The report shows the folder in full, although the list itself stores it as "lib/".
    EXPECT_EQ(inside.out, "0\tdemo\t" + configFolder + "/lib/\tYYY\n");
    EXPECT_EQ(readFile(configFolder + "/lib/demo.pt3").size(), 16408u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere/lib/demo.pt3")));

    ToolRun outside = newLibrary(dir.file("elsewhere/lib/other"));
    EXPECT_EQ(outside.exitCode, 0) << outside.err;
    EXPECT_EQ(readFile(dir.file("elsewhere/lib/other.pt3")).size(), 16408u);

    const std::string list = readFile(config);
    // The printed position 0 is Lib1 in the file, as entry names count from 1.
    EXPECT_NE(list.find("Lib1=\"demo\" \"lib/\" YYY"), std::string::npos) << list;
    EXPECT_NE(list.find("Lib2=\"other\" \"" + dir.file("elsewhere/lib/") + "\" YYY"),
              std::string::npos)
        << list;
}

TEST(QvlibLibraries, ShowPrintsAPartTypeAndSaysAnAliasHasNoBody) {
    TempDir dir;
    std::string config = writeConfig(dir, "");
    {
        // The block ends the lifetime of the library set before the built program opens the same
        // files.
        test::LibraryWorld world;
        LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.CreateLibrary("lib", dir.path()), 0);
        auto r = test::partType("\\00", "?4LS");
        r->units = 'M';
        ASSERT_EQ(r->addAttribute("VALUE", "10K"), libtext::RecordFill::Ok);
        // The gate announces two pins, so the two addPin calls after it belong to gate 0 and print
        // with that number in front.
        ASSERT_EQ(r->addGate(2, 1), libtext::RecordFill::Ok);
        ASSERT_EQ(r->addGateName("G1"), libtext::RecordFill::Ok);
        ASSERT_EQ(r->addPin(1, 0, 'S', "A"), libtext::RecordFill::Ok);
        // An empty pin name still keeps its separator: the line ends in "O." with nothing behind
        // the dot.
        ASSERT_EQ(r->addPin(2, 1, 'O', ""), libtext::RecordFill::Ok);
        // The value 750000 prints as 0.5, which makes 1500000 stored steps to one printed unit.
        ASSERT_EQ(r->addSignalPin(14, 750000, "VCC"), libtext::RecordFill::Ok);
        ASSERT_EQ(r->addAlphaPinName("A1"), libtext::RecordFill::Ok);
        ASSERT_EQ(InsertItem(set, 0, libtext::kPartTypes, *r), 0);
    }
    const std::string pt3 = dir.path() + "/lib.pt3";
    ToolRun show = qvlib({"show", pt3, "\\00"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.out,
              "key: \\00\n"
              "flags: 0x40\n"
              "size: 357\n"
              "name: \\00\n"
              "units: M\n"
              "logic-family: UND\n"
              "header-field-9: 0\n"
              "header-field-10: 0\n"
              "at-text: ?4LS\n"
              "decals: 1\n"
              "decal: DIP14\n"
              "attributes: 1\n"
              "attribute: VALUE\t10K\n"
              "gates: 1\n"
              "gate: 0 pins=2 swap=1 names=G1\n"
              "pin: 0 1.0.S.A\n"
              "pin: 0 2.1.O.\n"
              "signal-pins: 1\n"
              "signal-pin: 14 0.5 VCC\n"
              "alpha-pins: 1\n"
              "alpha-pin: A1\n");

    // No call above inserts 54LS00 by name. It leads to \00 because the ? of ?4LS stands for one
    // character, here 5, and the resulting prefix 54LS takes the place of the backslash.
    ToolRun alias = qvlib({"show", pt3, "54LS00"});
    EXPECT_EQ(alias.exitCode, 0) << alias.err;
    EXPECT_EQ(alias.out,
              "key: 54LS00\nalias-of: \\00\nprefix: 54LS\nbody: none (an alias entry has no "
              "body)\n");

    ToolRun missing = qvlib({"show", pt3, "NOPE"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "qvlib: NOPE: there is no entry of that key (LF_NOT_FOUND) in " + pt3 + "\n");
    // A key that is not in the library gives 1, a library file that is not there gives 2.
    EXPECT_EQ(qvlib({"show", dir.file("none.pt3"), "X"}).exitCode, 2);
}

}  // namespace
}  // namespace qv::libdb

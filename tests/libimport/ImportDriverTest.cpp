// The import driver and the library parts step against a real scratch library: the header
// check, resynchronisation after a rejected item, the end of the file, the log, the unit mode,
// and the store modes with an existing item.

#include "libimport/ImportDriver.h"

#include <gtest/gtest.h>

#include "libimport/ImportFixture.h"
#include "libimport/LibraryPartsImport.h"
#include "libimport/PartTypesReader.h"
#include "platform/Files.h"

namespace qv::libimport {
namespace {

// Tests drive the importer by two routes: import() opens the library set itself and calls the
// driver directly, while the later tests call LoadLibraryParts, which takes a library path and
// gives back an outcome. Both end in the library that SetUp creates, and storedBody reads the
// result from its file through a separate handle. The log is checked through shownLog and message
// boxes through desktop.boxes. These collect across imports within one test, so tests with several
// cases clear them before each case.
class ImportDriver : public test::ImportFixture {
  protected:
    // Imports text through the driver into the open library "lib" with the given mode.
    int import(const std::string& text, bool* refused = nullptr,
               int mode = libdb::STORE_OVERWRITE) {
        // The driver takes no store mode argument, so the mode is set globally beforehand;
        // TearDown puts the saved one back.
        libdb::setLibraryStoreMode(mode);
        libdb::LibrarySet set;
        set.LoadLibraryList();
        // Place 0 is the library SetUp created. EXPECT is used because the ASSERT macros return
        // without a value and so cannot stand in a function returning int.
        EXPECT_EQ(set.OpenLibrary(0), 0);
        return importLibraryFile(set, asciiFile(text), 0, libtext::kPartTypes, refused);
    }
    // SetUp hands the scratch folder to the log host, so the log file lands there and not in the
    // working folder.
    std::string logFile() { return dir.path() + "/rizoriz.err"; }
};

struct HeaderCase {
    std::string label;
    std::string text;
    int stored;
    bool refused;
    // Stays -1 for a refused file and for one with nothing but blank lines.
    int version;          // the file version afterwards
    std::string message;  // the library error text afterwards
};

// Each case runs as a test of its own with a new scratch folder, so a log file found afterwards
// can only come from that case's import.
class ImportHeader : public ImportDriver, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ImportHeader, AcceptedOrRefusedWithItsReason) {
    const HeaderCase& c = GetParam();
    // Starts as the opposite of the expected value, so a driver that never writes the flag fails
    // the check.
    bool refused = !c.refused;
    EXPECT_EQ(import(c.text, &refused), c.stored);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(asciiFileVersion(), c.version);
    EXPECT_EQ(libtext::libraryErrorText(), c.message);
    // A refused file opens no log.
    EXPECT_EQ(platform::fileExists(logFile()), !c.refused && c.stored > 0);
}

// Version 2 is what a file without a header gets; a header that itself says V2 is refused. The
// magic is compared with case, but a blank before the number and text after it are accepted. A
// file of blank lines is the odd one out: not refused, yet with no version, nothing stored and no
// log.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportHeader,
    ::testing::Values(
        HeaderCase{"version3", "*TROX-LIBRARY-PART-TYPES-V3\nP D I\n", 1, false, 3, ""},
        HeaderCase{"blank_before_number", "*TROX-LIBRARY-PART-TYPES-V 3 (ours)\n\nP D I\n", 1,
                   false, 3, ""},
        HeaderCase{"version2_header", "*TROX-LIBRARY-PART-TYPES-V2\nP D I\n", 0, true, -1,
                   "Unsupported version of library file: *TROX-LIBRARY-PART-TYPES-V2"},
        HeaderCase{"no_version", "*TROX-LIBRARY-PART-TYPES-V\nP D I\n", 0, true, -1,
                   "Unsupported version of library file: *TROX-LIBRARY-PART-TYPES-V"},
        HeaderCase{"decals_magic", "*TROX-LIBRARY-PCB-DECALS-V3\nP D I\n", 0, true, -1,
                   "Not a library file of this kind:\n*TROX-LIBRARY-PCB-DECALS-V3"},
        HeaderCase{"magic_case", "*trox-library-part-types-v3\nP D I\n", 0, true, -1,
                   "Not a library file of this kind:\n*trox-library-part-types-v3"},
        HeaderCase{"no_header_is_version2", "  P D I\t\n", 1, false, 2, ""},
        HeaderCase{"blank_lines_only", "\n  \n\t\n", 0, false, -1, ""}),
    [](const auto& info) { return info.param.label; });

// No library of the set is opened here, as the refusal does not depend on one.
TEST_F(ImportDriver, FileThatCannotBeOpenedIsRefused) {
    libdb::LibrarySet set;
    set.LoadLibraryList();
    bool refused = false;
    std::string missing = dir.file("missing.txt");
    EXPECT_EQ(importLibraryFile(set, missing, 0, libtext::kPartTypes, &refused), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(libtext::libraryErrorText(), "Could not open library file " + missing);

    // A folder opens on this system but cannot be read: refused the same way, not taken for
    // an empty file.
    refused = false;
    // The flag was put back to false, so a true afterwards comes from this second call.
    EXPECT_EQ(importLibraryFile(set, dir.path(), 0, libtext::kPartTypes, &refused), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(libtext::libraryErrorText(), "Could not open library file " + dir.path());
}

TEST_F(ImportDriver, RejectedItemsAreLoggedAndReadingResumesAfterTheBlankLine) {
    // A is complete after its one line, so BAD is read as the next header even without a blank
    // line between them. The unit letter X rejects BAD, and skipping to the blank line swallows C.
    // E fails later, at its pin line, and F follows the next blank line: A and F make 2.
    int stored = import(
        "*TROX-LIBRARY-PART-TYPES-V3\n"
        "A D I\n"
        "BAD D X\n"
        "rest of the bad item\n"
        "C D I\n"  // no blank line before it: skipped with the bad item
        "\n"
        "E D I T 0 1\n"
        "G0 1\n"
        "1.0.Q\n"
        "\n"
        "F D I\n");
    EXPECT_EQ(stored, 2);
    EXPECT_FALSE(storedBody("A").empty());
    EXPECT_FALSE(storedBody("F").empty());
    EXPECT_TRUE(storedBody("C").empty());
    EXPECT_TRUE(storedBody("E").empty());
    // Two entries only: the skipped lines, C among them, are not logged. 81 is the character code
    // of the Q in the offending line.
    EXPECT_EQ(shownLog.str(),
              "\nBad header: expected a name, a unit letter I or M and counts <BAD> "
              "\nBAD D X\n"
              "\n  Bad pin type letter 1 81 <E> "
              "\n1.0.Q\n"
              "\n");
    // Shown, the log starts again empty.
    EXPECT_EQ(test::readFile(logFile()), "");
}

TEST_F(ImportDriver, LoggedEntriesCarryTheirValuesEachInItsOwnWay) {
    // Numbers and letters each put a blank in front of the message; texts are appended after
    // a blank; the name in angle brackets comes last, then the offending line.
    struct Case {
        std::string item;
        std::string entry;
    };
    // In the first case the second gate has 3 pins against 4 for the same swap type, and the two
    // gate letters B and A give two leading blanks. The text 1X gives none. In the last case 2049
    // is one above the limit.
    for (const Case& c : {
             Case{"P D I T 0 2\nG1 4\n1 2 3 4\nG1 3\n5 6 7\n",
                  "\n  Gates of one swap type differ B A <P> \n5 6 7\n"},
             Case{"P D I T 0 0 1\nSIGPIN 3 1X GND\n",
                  "\nSignal pin dimension is not a valid number 1X <P> \nSIGPIN 3 1X GND\n"},
             Case{"P D I T 0 0 1\nSIGPIN 3 250.01 GND\n",
                  "\n Signal pin dimension is out of range 3 250.01 <P> \nSIGPIN 3 250.01 GND\n"},
             Case{"P D I T 0 1\nG5 2049\n",
                  "\n  Gate pin count must be between 0 and 2048 A 2049 <P> \nG5 2049\n"},
         }) {
        // All cases share one fixture, so the text shown for the case before must go first.
        shownLog.str("");
        EXPECT_EQ(import(c.item), 0);
        // Each entry brings its own line breaks; the one added here closes the shown log once,
        // however many entries it holds.
        EXPECT_EQ(shownLog.str(), c.entry + "\n") << c.item;
    }
}

TEST_F(ImportDriver, EndLineStopsTheImport) {
    // Text after the end mark on the same line does no harm, and B is never read although it is a
    // valid item.
    EXPECT_EQ(import("A D I\n\n*END* of the part types\nB D I\n"), 1);
    EXPECT_TRUE(storedBody("B").empty());
    EXPECT_EQ(shownLog.str(), "");  // nothing logged, nothing shown
}

TEST_F(ImportDriver, EndOfFileInsideAnItemKeepsWhatWasStored) {
    EXPECT_EQ(import("A D I\n\nB D I T 2\n\"Only\" one\n"), 1);
    // The file ends while B still lacks lines its header announced. There is no offending line to
    // quote, so the entry stops after the name.
    EXPECT_EQ(shownLog.str(), "\nUnexpected end of file inside part type <B> \n\n");
}

TEST_F(ImportDriver, UnitModeIsRestored) {
    // Differs from the unset mode SetUp leaves, so a driver that reset the mode instead of
    // restoring it would be noticed.
    libtext::setUnitMode(libtext::kMetric);
    EXPECT_EQ(import("A D I\n"), 1);
    EXPECT_EQ(libtext::getUnitMode(), libtext::kMetric);
}

TEST_F(ImportDriver, AnEveryItemRejectedFileStillRunsTheStep) {
    LibraryPartsOutcome outcome =
        LoadLibraryParts(asciiFile("A D X\n\nB D Y\n"), libraryName(), libdb::STORE_OVERWRITE);
    // The result says that the step ran, not that it stored anything; the count beside it tells
    // that.
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.stored, 0);
    EXPECT_FALSE(outcome.refused);
}

// ---- the library parts step ---------------------------------------------------------------

TEST_F(ImportDriver, LibraryIsFoundByFolderAndNameIgnoringCase) {
    std::string upper = libraryName();
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    LibraryPartsOutcome first = LoadLibraryParts(asciiFile("A D I\n"), upper, libdb::STORE_KEEP);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.stored, 1);
    // Tells the state before the import: true although A has just been stored, and false for the
    // second import, which finds A.
    EXPECT_TRUE(first.wasEmpty);
    LibraryPartsOutcome second =
        LoadLibraryParts(asciiFile("B D I\n"), libraryName(), libdb::STORE_KEEP);
    EXPECT_EQ(second.stored, 1);
    EXPECT_FALSE(second.wasEmpty);
    EXPECT_EQ(libdb::libraryStoreMode(), savedMode);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(ImportDriver, StepFailsWithItsMessages) {
    struct Case {
        std::string library;
        std::string text;
    };
    // The explicit length keeps the zero byte, at which a plain literal would end. With the 22
    // zeros the file has 24 bytes, so it ends where the first entry would begin.
    test::writeFile(libFolder + "broken.pt3", std::string("\x02\x00", 2) + std::string(22, '\0'));
    {
        libdb::LibrarySet set;
        set.LoadLibraryList();
        // The broken library must be in the list, or the step would stop at the look-up and never
        // try to open it.
        set.AddLibrary("broken", libFolder, 1, 0);
        set.WriteLibraryList();
    }
    // Each case gets one stage further: no path at all, a path missing from the list, and a listed
    // library that fails to open.
    for (const Case& c :
         {Case{"", "Library Path undefined"},
          Case{"/nowhere/lib", "Library /nowhere/lib absents in Boardwright Library libList"},
          // The reason the library set found follows on a line of its own.
          Case{libFolder + "broken", "Could not open PCB Library " + libFolder + "broken\n" +
                                         libFolder +
                                         "broken.pt3 is not a library file of this "
                                         "version"}}) {
        desktop.boxes.clear();
        LibraryPartsOutcome outcome =
            LoadLibraryParts(asciiFile("A D I\n"), c.library, libdb::STORE_OVERWRITE);
        EXPECT_EQ(outcome.result, 0) << c.library;
        ASSERT_EQ(desktop.boxes.size(), 1u) << c.library;
        EXPECT_EQ(desktop.boxes[0].text, c.text);
        EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Exclamation);
    }
}

// ---- store modes against an existing part type --------------------------------------------

class ImportStoreModes : public ImportDriver {
  protected:
    // The base SetUp comes first, since it creates the library this import stores into.
    void SetUp() override {
        ImportDriver::SetUp();
        ASSERT_EQ(
            LoadLibraryParts(asciiFile("P OLD I\n"), libraryName(), libdb::STORE_OVERWRITE).stored,
            1);
        oldBody = storedBody("P");
    }
    // Imports a new P followed by Q.
    LibraryPartsOutcome importNew(int mode) {
        // Q is new in every mode, so it adds one to the count whenever the import goes on past P:
        // 1 when P is kept, 2 when it is replaced.
        return LoadLibraryParts(asciiFile("P NEW I\n\nQ D I\n"), libraryName(), mode);
    }
    std::string oldBody;
};

TEST_F(ImportStoreModes, KeepLeavesTheExistingPartType) {
    EXPECT_EQ(importNew(libdb::STORE_KEEP).stored, 1);
    EXPECT_EQ(storedBody("P"), oldBody);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(ImportStoreModes, OverwriteReplacesItWithoutAQuestion) {
    EXPECT_EQ(importNew(libdb::STORE_OVERWRITE).stored, 2);
    EXPECT_NE(storedBody("P"), oldBody);
    // A changed body alone could be damage; finding the new decal name shows that the new part
    // type was stored.
    EXPECT_NE(storedBody("P").find("NEW"), std::string::npos);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(ImportStoreModes, AskAnsweredYesNoOrCancel) {
    struct Case {
        std::string part;  // a part type of its own for each answer
        int answer;
        int stored;
        bool replaced;
        bool nextStored;  // the part type after it in the file
    };
    // No skips only the part type asked about, so its successor makes 1. Cancel ends the import,
    // so the successor is lost too and the count is 0. Yes stores both, 2.
    for (const Case& c :
         {Case{"N", shell::kIdNo, 1, false, true}, Case{"C", shell::kIdCancel, 0, false, false},
          Case{"Y", shell::kIdYes, 2, true, true}}) {
        ASSERT_EQ(
            LoadLibraryParts(asciiFile(c.part + " OLD I\n"), libraryName(), libdb::STORE_OVERWRITE)
                .stored,
            1);
        std::string before = storedBody(c.part);
        desktop.boxes.clear();
        // One answer is enough: the second part type, such as N2, does not exist yet and raises no
        // question.
        desktop.answers = {c.answer};
        LibraryPartsOutcome outcome = LoadLibraryParts(
            asciiFile(c.part + " NEW I\n\n" + c.part + "2 D I\n"), libraryName(), libdb::STORE_ASK);
        EXPECT_EQ(outcome.stored, c.stored) << c.part;
        EXPECT_EQ(storedBody(c.part) != before, c.replaced) << c.part;
        EXPECT_EQ(!storedBody(c.part + "2").empty(), c.nextStored) << c.part;
        ASSERT_EQ(desktop.boxes.size(), 1u) << c.part;
        EXPECT_EQ(desktop.boxes[0].text, "Part type " + c.part + " already exists. Replace it?");
        EXPECT_EQ(desktop.boxes[0].defaultButton, 2);
    }
}

}  // namespace
}  // namespace qv::libimport

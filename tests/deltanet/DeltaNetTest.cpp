// deltaNet with the argument list the program builds: equal designs (0, only the error file),
// different ones (the ECO and the difference report, shaped by -u, -r and -d), inputs it
// cannot use (below 0, no ECO), and the ECO applied by the simulated layout application's
// ECO import turning the old design into the new one exactly.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DeltaNetRun.h"
#include "TestSupport.h"
#include "boardwright/Application.h"
#include "designdata/AsciiFile.h"

namespace qv::deltanet {
namespace {

// Every design built from this text has the same part types, so comparisons between them turn on
// parts, nets and attributes. 7400 names two decals, which lets the new design move the part from
// DIP14 to SO14, and has two gates of the same shape (pins 1 to 3 and 4 to 6), which the swap test
// at the end relies on. The newline before the closing delimiter matters, because the next section
// header is appended directly.
constexpr const char* kPartTypes = R"(*PARTTYPES*
PARTTYPE 7400 DIP14:SO14
GATE 1
PIN 1 1 1A
PIN 2 1 1B
PIN 3 0 1Y
GATE 1
PIN 4 1 2A
PIN 5 1 2B
PIN 6 0 2Y
SIGNAL 14 VCC
SIGNAL 7 GND
PARTTYPE RES0805 R0805
GATE 0
PIN 1 0 1
PIN 2 0 2
)";

// The old side of the comparisons. Its first line must stay a line of its own, since the last test
// cuts it off at the first newline to turn the same text into a board file. R1.1, R2.2 and several
// pins of U1 are on no net.
const std::string kOld = std::string("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n") + kPartTypes +
                         R"(*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
R2 RES0805 R0805
*PLACEMENT*
U1 1200 800 TOP 90
R1 UNPLACED
R2 UNPLACED
*NETS*
NET CLK
U1.1 R1.2
NET DATA
U1.4 R2.1
NET OUT
U1.3
*ATTRIBUTES*
U1 Value 74HC00
*END*
)";

// U1 renamed U5 with another decal and value, R2 gone, R3 new on OUT, DATA renamed D0.
const std::string kNew = std::string("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n") + kPartTypes +
                         R"(*PARTS*
U5 7400 SO14
R1 RES0805 R0805
R3 RES0805 R0805
*NETS*
NET CLK
U5.1 R1.2
NET D0
U5.4
NET OUT
U5.3 R3.1
*ATTRIBUTES*
U5 Value 74HCT00
*END*
)";

// The first argument of deltaNet is a folder, so the file name is cut from the path the build
// defines. The catalogue boardwright.mdb is looked for there.
std::string systemDir() {
    return std::filesystem::path(QV_BOARDWRIGHT_MDB).parent_path().string();
}

// Gives each test its own folder with new.asc and old.asc in it, so an out.eco found there comes
// from that test's own runs. The tests build options and go through run(), or use call() when the
// positional arguments themselves are what is tested.
class DeltaNet : public ::testing::Test {
  protected:
    void SetUp() override {
        test::writeFile(dir.file("new.asc"), kNew);
        test::writeFile(dir.file("old.asc"), kOld);
    }

    // deltaNet(system folder, new, old, ECO, options..., -e<error file>).
    std::int16_t run(const std::vector<std::string>& options, const std::string& newer = "new.asc",
                     const std::string& older = "old.asc") {
        // The four positional arguments come first and in this order: system folder, new design,
        // old design, ECO. The new design stands before the old one.
        std::vector<std::string> args = {systemDir(), dir.file(newer), dir.file(older),
                                         dir.file("out.eco")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("-e" + dir.file("deltanet.err"));
        return call(args);
    }

    // Takes the arguments by value because argv needs writable char pointers. The copies live
    // until the call returns, and the list has no program name in front: argv[0] is the system
    // folder.
    static std::int16_t call(std::vector<std::string> args) {
        std::vector<char*> argv;
        // The loop variable must be a reference. With a copy, each stored pointer would dangle as
        // soon as its iteration ended.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        return runDeltaNet(static_cast<int>(argv.size()), argv.data());
    }

    std::string read(const std::string& name) const { return test::readFile(dir.file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    test::TempDir dir;
};

TEST_F(DeltaNet, EqualDesignsGiveZeroAndOnlyTheErrorFileThroughTheLibrary) {
    // Through the shared library and its one exported name, as the program calls it.
    void* library = ::dlopen((std::string(QV_BIN_DIR) + "/libdeltanet.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Entry = short (*)(int, char**);
    auto deltaNet = reinterpret_cast<Entry>(::dlsym(library, "deltaNet"));
    ASSERT_NE(deltaNet, nullptr);
    // This is the mangled name of qv::deltanet::runDeltaNet(int, char**). Finding it would mean
    // that the library exports its C++ internals beside the one C name.
    EXPECT_EQ(::dlsym(library, "_ZN2qv8deltanet11runDeltaNetEiPPc"), nullptr);

    // The same file is passed as new and as old, which makes the designs equal by construction.
    // The -d option is given on purpose: even a requested report must not appear when nothing
    // differs.
    std::vector<std::string> args = {systemDir(),
                                     dir.file("old.asc"),
                                     dir.file("old.asc"),
                                     dir.file("out.eco"),
                                     "-d" + dir.file("old.dif"),
                                     "-nViewDraw",
                                     "-oBoardwright",
                                     "-e" + dir.file("deltanet.err"),
                                     "-rpa",
                                     "-aPCB,PART,NET,PIN"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // The call has to come before dlclose, since the function pointer is not valid once the
    // library is unloaded.
    EXPECT_EQ(deltaNet(static_cast<int>(argv.size()), argv.data()), 0);
    ::dlclose(library);
    EXPECT_EQ(read("deltanet.err"), "deltaNet: 0 error(s), 0 warning(s)\n");
    EXPECT_FALSE(exists("out.eco"));
    EXPECT_FALSE(exists("old.dif"));
}

TEST_F(DeltaNet, OptionsShapeTheEcoAndTheReport) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> present;  // lines of the ECO
        std::vector<std::string> absent;
    };
    // Expected with no -r option at all: parts, nets and connections are compared regardless. The
    // last two lines come from the -n and -o names.
    const std::vector<std::string> always = {
        "DELPART R2",       "RENPART U1 U5",   "ADDPART R3 RES0805 R0805", "RENNET DATA D0",
        "CONNECT OUT R3.1", "*FROM* ViewDraw", "*TO* Boardwright"};
    // Without -r neither the decal nor the value change of U5 is written; "p" adds the decal and
    // "a" the attribute. With -uNC, pins on no net in the new design join a net NC: U5.2 and R3.2
    // do, while U5.1 is on CLK and must not.
    const Case cases[] = {
        {{}, always, {"CHGDECAL U5 SO14", "SETATTR U5 Value 74HCT00", "ADDNET NC"}},
        {{"-rp"}, {"CHGDECAL U5 SO14"}, {"SETATTR U5 Value 74HCT00"}},
        {{"-ra"}, {"SETATTR U5 Value 74HCT00"}, {"CHGDECAL U5 SO14"}},
        {{"-uNC"},
         {"RENPART U1 U5", "ADDNET NC", "CONNECT NC U5.2", "CONNECT NC R3.2"},
         {"CONNECT NC U5.1"}},
    };
    for (const Case& c : cases) {
        for (bool withReport : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(c.options) + (withReport ? " -d" : ""));
            // Both outputs are removed before each round. Otherwise the report of the round with
            // -d would still be there in the round without it, and the exists check below would
            // fail.
            std::filesystem::remove(dir.file("out.eco"));
            std::filesystem::remove(dir.file("new.dif"));
            std::vector<std::string> options = c.options;
            if (withReport) {
                options.insert(options.end(),
                               {"-d" + dir.file("new.dif"), "-nViewDraw", "-oBoardwright"});
            } else {
                // The names are passed without -d too, because the ECO's *FROM* and *TO* lines
                // need them as well as the report.
                options.insert(options.end(), {"-nViewDraw", "-oBoardwright"});
            }
            options.push_back("-aPCB,PART,NET,PIN");
            const std::int16_t result = run(options);
            EXPECT_GT(result, 0) << read("deltanet.err");
            const std::string eco = read("out.eco");
            EXPECT_TRUE(eco.starts_with("*QVECO* V1\n")) << eco;
            EXPECT_TRUE(eco.ends_with("\n*END*\n")) << eco;
            for (const std::string& line : c.present) {
                // The newlines on both sides make this a match of a whole line, so "CONNECT NC
                // U5.1" is not found inside a line for U5.14.
                EXPECT_NE(eco.find("\n" + line + "\n"), std::string::npos) << line << "\n" << eco;
            }
            for (const std::string& line : c.absent) {
                EXPECT_EQ(eco.find("\n" + line + "\n"), std::string::npos) << line << "\n" << eco;
            }
            EXPECT_EQ(exists("new.dif"), withReport);
            if (withReport) {
                const std::string report = read("new.dif");
                for (const char* text :
                     {"New design: ViewDraw, ", "Old design: Boardwright, ", "\nComponents\n",
                      "removed       R2 (RES0805, R0805)", "renamed       U1 to U5",
                      "added         R3 (RES0805, R0805)", "\nNets\n", "renamed       DATA to D0",
                      "\nPins\n", "connected     R3.1 to OUT"}) {
                    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
                }
            }
        }
    }
}

TEST_F(DeltaNet, InputItCannotUseGivesBelowZeroAndNoEco) {
    // The component line U1 lacks its part type and decal. It is the fourth line of the file,
    // hence the "bad.asc:4:" expected below.
    test::writeFile(dir.file("bad.asc"), "!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nU1\n");
    test::writeFile(dir.file("parts-only.asc"),
                    "!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nU1 7400 DIP14\n*END*\n");
    // Here 7400 has pin 1 alone, while the old design's 7400 has six gate pins and two signal
    // pins. The file parses, but the two designs cannot be compared.
    test::writeFile(dir.file("other-pins.asc"),
                    "!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTTYPES*\nPARTTYPE 7400 DIP14\n"
                    "GATE 0\nPIN 1 0 A\n*PARTS*\nU1 7400 DIP14\n*NETS*\n*END*\n");
    struct Case {
        const char* name;
        std::string newer;
        std::vector<std::string> options;
        std::int16_t result;
        std::string expected;  // in the error file
    };
    const Case cases[] = {
        {"malformed netlist", "bad.asc", {}, kResultInput, "bad.asc:4:"},
        {"missing netlist", "none.asc", {}, kResultInput, "none.asc"},
        {"sections missing", "parts-only.asc", {}, kResultIncomparable, "parts-only.asc"},
        {"a part type with other pins", "other-pins.asc", {}, kResultIncomparable, "7400"},
        {"unknown option", "new.asc", {"-x"}, kResultArguments, "\"-x\" is not an option"},
        {"unknown class", "new.asc", {"-aPCB,WIRE"}, kResultArguments, "WIRE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.options, c.newer), c.result);
        EXPECT_NE(read("deltanet.err").find("ERROR: "), std::string::npos);
        EXPECT_NE(read("deltanet.err").find(c.expected), std::string::npos) << read("deltanet.err");
        EXPECT_FALSE(exists("out.eco"));
    }
    // No catalogue in the system folder: the files' first line is not known.
    EXPECT_EQ(call({dir.path(), dir.file("new.asc"), dir.file("old.asc"), dir.file("out.eco"),
                    "-e" + dir.file("deltanet.err")}),
              kResultCatalogue);
    EXPECT_NE(read("deltanet.err").find("boardwright.mdb"), std::string::npos);
    // Too few positional arguments and no -e, so the result code is all there is to check.
    EXPECT_EQ(call({systemDir(), dir.file("new.asc")}), kResultArguments);
    EXPECT_FALSE(exists("out.eco"));
}

// What an ECO must make of a board: its components, nets and attributes.
auto content(const designdata::AsciiDesign& d) {
    // Sets and maps make the comparison independent of the order in which an import leaves its
    // records. Placement, units and part types are left out, so a difference in those does not
    // show.
    std::set<std::tuple<std::string, std::string, std::string>> parts;
    for (const designdata::Component& c : d.components) {
        parts.insert({c.refdes, c.partType, c.decal});
    }
    std::map<std::string, std::set<std::string>> nets;
    for (const designdata::AsciiNet& n : d.nets) {
        for (const designdata::PinRef& p : n.pins) {
            nets[n.name].insert(designdata::formatPinRef(p));
        }
        // Creates the entry even if the net has no pins, so that an empty net still counts as a
        // difference.
        nets[n.name];
    }
    std::set<std::tuple<std::string, std::string, std::string>> attributes;
    for (const designdata::ComponentAttribute& a : d.attributes) {
        attributes.insert({a.refdes, a.name, a.value});
    }
    return std::tuple{parts, nets, attributes};
}

TEST_F(DeltaNet, TheLayoutApplicationAppliesTheEcoToReachTheNewDesign) {
    // Swapped gates and pins as well: the new design has U1's gates and two inputs exchanged.
    const std::string swapped =
        std::string("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n") + kPartTypes + R"(*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
R2 RES0805 R0805
*NETS*
NET CLK
U1.5 R1.2
NET DATA
U1.1 R2.1
NET OUT
U1.6
*ATTRIBUTES*
U1 Value 74HC00
*END*
)";
    // Traced from kOld: exchanging the gates takes CLK from U1.1 to U1.4, DATA from U1.4 to U1.1
    // and OUT from U1.3 to U1.6. Exchanging inputs 4 and 5 then puts CLK on U1.5.
    test::writeFile(dir.file("swapped.asc"), swapped);
    for (const char* newer : {"new.asc", "swapped.asc"}) {
        SCOPED_TRACE(newer);
        std::filesystem::remove(dir.file("out.eco"));
        // Both "p" and "a" are needed here. Without them the ECO would omit U5's new decal and
        // value, and the board could not match new.asc.
        ASSERT_GT(run({"-rpa", "-aPCB,PART,NET,PIN"}, newer), 0) << read("deltanet.err");

        std::string board = kOld;
        // Replaces the text up to, but not including, the first newline, so the rest of the design
        // follows unchanged under a board's first line.
        board.replace(0, board.find('\n'), designdata::kBoardFirstLine);
        test::writeFile(dir.file("old.pcb"), board);
        boardwright::Application application("");
        std::shared_ptr<boardwright::Document> document =
            application.openBoard(dir.file("old.pcb"));
        ASSERT_NE(document, nullptr) << application.lastError;
        ASSERT_TRUE(application.importEco(*document, dir.file("out.eco")))
            << application.lastError << "\n"
            << read("out.eco");
        designdata::Result<designdata::AsciiDesign> wanted = designdata::parseAsciiDesign(
            test::readFile(dir.file(newer)), "!QVDES-ASCII-DESIGN V1", newer);
        ASSERT_TRUE(wanted.ok()) << wanted.error();
        // The import changes the opened document in place, so its board is compared with the new
        // netlist parsed afresh.
        EXPECT_EQ(content(document->board), content(wanted.value())) << read("out.eco");
        // Equal content could also be reached by disconnecting and reconnecting pins, so the swap
        // commands are looked for separately. The std::string is needed because comparing two char
        // pointers would compare addresses.
        if (std::string(newer) == "swapped.asc") {
            const std::string eco = read("out.eco");
            EXPECT_NE(eco.find("\nSWAPGATE U1 "), std::string::npos) << eco;
            EXPECT_NE(eco.find("\nSWAPPIN U1."), std::string::npos) << eco;
        }
    }
}

}  // namespace
}  // namespace qv::deltanet

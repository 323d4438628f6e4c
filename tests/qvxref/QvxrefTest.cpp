#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "TestSupport.h"
#include "XrefListing.h"

extern char** environ;

namespace qv::tools {
namespace {

const char* const kFile =
    "Net_Cross_Reference\nGND GND\nVCC \"+5V\"\nNC SPARE\nEnd_Net_Cross_Reference\n"
    "Pin_Cross_Reference\n"
    "( U1\n ( x \"$1I12\"\n  ( 1 GND )\n )\n ( x \"$3I40\"\n  ( 3 GND )\n )\n)\n"
    "( C2\n ( x \"$1I7\"\n  ( 1 \"VCC\" )\n )\n)\n"
    "( J1\n)\n"
    "End_Pin_Cross_Reference\n";

const char* const kListing =
    "L\t12\tC2.1\t$1I7.1@1\n"
    "L\t12\tU1.1\t$1I12.1@1\n"
    "L\t12\tU1.3\t$3I40.3@3\n"
    "L\t5\tGND\tGND@1 GND@3\n"
    "L\t5\tNC\tSPARE@-1\n"
    "L\t5\tVCC\t+5V@1\n"
    "L\t7\tC2\t$1I7@1\n"
    "L\t7\tJ1\t\n"
    "L\t7\tU1\t$1I12@1 $3I40@3\n"
    "S\t$1I12\tU1\n"
    "S\t$1I12.1\tU1.1\n"
    "S\t$1I7\tC2\n"
    "S\t$1I7.1\tC2.1\n"
    "S\t$3I40\tU1\n"
    "S\t$3I40.3\tU1.3\n"
    "S\t+5V\tVCC\n"
    "S\tGND\tGND\n"
    "S\tSPARE\tNC\n";

// Runs qvxref with its standard output and error into files; the exit status.
int runQvxref(const std::vector<std::string>& args, const std::string& out,
              const std::string& err) {
    std::string program = std::string(QV_BIN_DIR) + "/qvxref";
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Qvxref, ListsBothTablesSortedBytewise) {
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    crossprobe::CrossTable table;
    ASSERT_TRUE(table.load(dir.file("top.PXR")));
    std::string joined;
    for (const auto& line : crossReferenceListing(table)) {
        joined += line + "\n";
    }
    EXPECT_EQ(joined, kListing);
}

TEST(Qvxref, ProgramPrintsTheListingAndFailsOnAFileItCannotOpen) {
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    ASSERT_EQ(runQvxref({dir.file("top.PXR")}, dir.file("out"), dir.file("err")), 0);
    EXPECT_EQ(test::readFile(dir.file("out")), kListing);

    EXPECT_EQ(runQvxref({dir.file("none.PXR")}, dir.file("out"), dir.file("err")), 2);
    EXPECT_EQ(test::readFile(dir.file("out")), "");
    EXPECT_EQ(test::readFile(dir.file("err")),
              "qvxref: cannot open " + dir.file("none.PXR") + "\n");

    // An empty file is a table without entries, not an error.
    test::writeFile(dir.file("empty.PXR"), "");
    EXPECT_EQ(runQvxref({dir.file("empty.PXR")}, dir.file("out"), dir.file("err")), 0);
    EXPECT_EQ(test::readFile(dir.file("out")), "");
}

}  // namespace
}  // namespace qv::tools

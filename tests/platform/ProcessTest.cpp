/*
 * Starts real programs from argument vectors and checks how their end, or their failure to start,
 * is reported. runAndWait gives back the exit code with a started flag, whereas startDetached
 * returns before the program has ended and tells only whether it started. splitCommandLine makes
 * such a vector from a single text.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace qv::platform {
namespace {

using test::readFile;
using test::TempDir;

TEST(Process, ExitCodesAndStartFailureAreDistinct) {
    EXPECT_EQ(runAndWait({"true"}).exitCode, 0);
    ProcessResult r = runAndWait({"sh", "-c", "exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    ProcessResult missing = runAndWait({"/no/such/program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
    // An empty vector names no program, so it counts as a failed start.
    EXPECT_FALSE(runAndWait({}).started);
}

TEST(Process, ArgumentsAreNeverReparsedByAShell) {
    TempDir dir;
    // A file name with blanks and shell characters arrives as one argument.
    std::string name = "a b;$(touch pwned)'\".txt";
    // The second "sh" becomes $0 of the script, which makes name its $1. The output goes to a
    // relative path and so lands in the working folder given last.
    ProcessResult r = runAndWait({"sh", "-c", "printf '%s' \"$1\" > out", "sh", name}, dir.path());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(dir.file("out")), name);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    EXPECT_FALSE(runAndWait({"true"}, dir.file("missing")).started);
}

TEST(Process, DetachedStartReportsFailure) {
    TempDir dir;
    std::string err;
    EXPECT_FALSE(startDetached({"/no/such/editor", "x"}, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(startDetached({"touch", dir.file("made")}));
    // Nothing waits for the detached program, so its file is polled for, up to 200 times 10 ms or
    // about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir.file("made")); ++i) {
        ::usleep(10000);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("made")));
}

TEST(Process, SplitCommandLine) {
    using V = std::vector<std::string>;
    EXPECT_EQ(splitCommandLine("notepad"), V{"notepad"});
    EXPECT_EQ(splitCommandLine("  vi  -n "), (V{"vi", "-n"}));
    // Quotes hold a blank inside one argument and are themselves dropped.
    EXPECT_EQ(splitCommandLine("\"my editor\" --wait"), (V{"my editor", "--wait"}));
    EXPECT_EQ(splitCommandLine(""), V{});
}

}  // namespace
}  // namespace qv::platform

#pragma once
// The command-line conventions every program of ours keeps, checked on a built program:
// "--help" prints the usage on standard output and exits 0; a usage error exits 2 with a
// message on standard error and nothing on standard output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace qv::test {

inline std::string joinArgs(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) {
        s += (s.empty() ? "" : " ") + a;
    }
    return s;
}

// Whether every line of `err` (a tool's standard error) starts with one of `names` and a colon
// or a blank ("qvlib: ", "qvlib import: "); false also when it is empty. A tool that starts
// other programs lists theirs too: they share its standard error and name themselves.
inline bool everyLineNamed(const std::string& err, const std::vector<std::string>& names) {
    if (err.empty()) {
        return false;
    }
    auto namedBy = [&](std::size_t start, const std::string& name) {
        return err.compare(start, name.size(), name) == 0 && start + name.size() < err.size() &&
               (err[start + name.size()] == ':' || err[start + name.size()] == ' ');
    };
    std::size_t start = 0;
    while (start < err.size()) {
        bool named = false;
        for (const std::string& name : names) {
            named = named || namedBy(start, name);
        }
        if (!named) {
            return false;
        }
        std::size_t end = err.find('\n', start);
        start = end == std::string::npos ? err.size() : end + 1;
    }
    return true;
}

inline bool everyLineNamed(const std::string& err, const std::string& name) {
    return everyLineNamed(err, std::vector<std::string>{name});
}

// Each of `helpCalls` asks for the usage; each of `usageErrors` is a usage error.
inline void expectHelpAndUsageErrors(const std::string& name,
                                     const std::vector<std::vector<std::string>>& helpCalls,
                                     const std::vector<std::vector<std::string>>& usageErrors) {
    const std::string program = builtProgram(name);
    for (const auto& args : helpCalls) {
        ToolRun r = runTool(program, args);
        EXPECT_EQ(r.exitCode, 0) << name << " " << joinArgs(args) << "\n" << r.err;
        EXPECT_NE(r.out.find("Usage: " + name), std::string::npos)
            << name << " " << joinArgs(args) << "\n"
            << r.out;
        EXPECT_EQ(r.err, "") << name << " " << joinArgs(args);
    }
    for (const auto& args : usageErrors) {
        ToolRun r = runTool(program, args);
        EXPECT_EQ(r.exitCode, 2) << name << " " << joinArgs(args) << "\n" << r.err;
        EXPECT_EQ(r.out, "") << name << " " << joinArgs(args);
        EXPECT_NE(r.err.find("--help"), std::string::npos)  // says where to read more
            << name << " " << joinArgs(args) << "\n"
            << r.err;
    }
}

}  // namespace qv::test

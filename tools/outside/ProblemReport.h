#pragma once
// The report of an outside-program stand-in (PCB.ERR of the netlisters, the ECO generator's
// error file): one line per problem, "ERROR: <text>" or "WARNING: <text>", then
// "<program>: <e> error(s), <w> warning(s)" (docs/formats.md, "Reports of the outside
// programs").

#include <string>
#include <string_view>
#include <vector>

namespace qv::outside {

// The netlisters' exit codes.
inline constexpr int kExitClean = 0;
inline constexpr int kExitWarnings = 1;
inline constexpr int kExitErrors = 2;

class ProblemReport {
  public:
    explicit ProblemReport(std::string program) : program_(std::move(program)) {}

    // A line feed in the text becomes a blank: one problem is one line.
    void error(std::string_view text);
    void warning(std::string_view text);

    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

    // 2 with errors, 1 with warnings only, 0 otherwise.
    int exitCode() const;

    // The report's text, the summary line last.
    std::string text() const;

  private:
    void add(std::string_view kind, std::string_view text);

    std::string program_;
    std::vector<std::string> lines_;
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace qv::outside

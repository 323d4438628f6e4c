#pragma once
// The import log: the text file into which a library import writes its problems, shown to the
// user when the import ends with any. Where the log lives and how it is shown depend on the
// front end, so both go through a host: the window program starts the user's editor on it, a
// command-line program prints it.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qv::libtext {

// File name of the log, placed right after the project directory text.
inline constexpr std::string_view kImportLogName = "rizoriz.err";

class ImportLogHost {
  public:
    virtual ~ImportLogHost() = default;
    // The schematic project directory text as the schematic editor reports it (may be empty).
    virtual std::string projectDirectory() = 0;
    // Shows the closed log file at path to the user.
    virtual void showLog(const std::string& path) = 0;
};

// Shows the log the way the program shows every file: through the file viewer in use (the
// user's editor in the window program).
class EditorLogHost : public ImportLogHost {
  public:
    explicit EditorLogHost(std::function<std::string()> projectDirectory);
    std::string projectDirectory() override;
    void showLog(const std::string& path) override;

  private:
    std::function<std::string()> projectDirectory_;
};

// Copies the log to a stream (standard output by default), for command-line use.
class PrintLogHost : public ImportLogHost {
  public:
    explicit PrintLogHost(std::string projectDirectory = {});
    PrintLogHost(std::string projectDirectory, std::ostream& out);
    std::string projectDirectory() override { return projectDirectory_; }
    void showLog(const std::string& path) override;

  private:
    std::string projectDirectory_;
    std::ostream* out_;
};

// The host in use; until one is installed, a PrintLogHost on standard output without a
// project directory. Returns the previous one (nullptr: back to the default).
ImportLogHost* setImportLogHost(ImportLogHost* host);
ImportLogHost& importLogHost();

// Closes a previous log, opens the log file empty (standard output when it cannot be made)
// and sets the problem count to 0. Returns 0, or -1 when the log went to standard output.
int OpenImportLog();
// Closes the log file; standard output is left open. The log is then not open.
void CloseImportLog();
// Ends and closes the log and shows it; then opens it again empty. A log file that does not
// exist is reported with string 126 instead.
void ShowImportLog();

// The path OpenImportLog uses: the project directory text followed directly by the name.
std::string importLogPath();
bool importLogIsOpen();

// Writes text to the open log and flushes it; false (nothing written) when it is not open.
bool writeImportLog(std::string_view text);
// The problem count of the open log.
int importLogProblems();
void countImportLogProblem();

}  // namespace qv::libtext

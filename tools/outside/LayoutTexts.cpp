/*
 * Finds the layout application's message catalogue and checks the texts that ASCII design files
 * are built from before handing out the first line. The ways in differ only in how they get the
 * path: given outright, joined to a system folder, or looked up through the layout configuration.
 * They all end in layoutTextsFromCatalogue, so the same checks hold for each. During the look-up a
 * temporary desktop object replaces the current one, and the messages it collects are added to the
 * look-up's errors.
 */
#include "outside/LayoutTexts.h"

#include <optional>
#include <vector>

#include "catalogue/MessageCatalogue.h"
#include "designdata/AsciiFile.h"
#include "platform/Paths.h"
#include "shell/AppPaths.h"
#include "shell/Desktop.h"
#include "shell/LayoutConfiguration.h"

namespace qv::outside {
namespace {

using designdata::Error;
using designdata::Result;

// Takes the message boxes of the layout configuration look-up instead of showing them: a
// program without a window reports them in its own report.
class CollectingDesktop : public shell::Desktop {
  public:
    // Takes over as the current desktop and keeps the former one, which the destructor puts back,
    // so the replacement lasts exactly as long as the object.
    CollectingDesktop() : previous_(shell::setCurrentDesktop(this)) {}
    ~CollectingDesktop() override { shell::setCurrentDesktop(previous_); }
    // A copy would put the former desktop back a second time when it is destroyed.
    CollectingDesktop(const CollectingDesktop&) = delete;
    CollectingDesktop& operator=(const CollectingDesktop&) = delete;

    int messageBox(const shell::MessageBoxRequest& box) override {
        texts.push_back(box.text);
        // Answers as though the user had pressed the default button, so the look-up carries on
        // without waiting for anyone.
        return shell::answerOfButton(box.buttons, box.defaultButton);
    }
    bool isMainWindowMinimised() override { return false; }
    void restoreMainWindow() override {}
    std::optional<std::string> openFile(const shell::FilePromptRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const shell::FilePromptRequest&) override {
        return std::nullopt;
    }
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    bool startHelp(const std::string&) override { return false; }

    std::string joined() const {
        std::string out;
        for (const std::string& t : texts) {
            out += (out.empty() ? "" : " ") + t;
        }
        return out;
    }

    std::vector<std::string> texts;

  private:
    shell::Desktop* previous_;
};

// The keyword a catalogue text must equal for the files to be what the filters expect.
struct ExpectedText {
    int number;
    const char* keyword;
};
constexpr ExpectedText kExpected[] = {{kTextUnitsLine, "*UNITS*"},
                                      {kTextRulesBlock, "*RULES*"}};

}  // namespace

Result<LayoutTexts> layoutTextsFromCatalogue(const std::string& cataloguePath) {
    const std::string subject = "the layout application's message catalogue " + cataloguePath;
    std::optional<std::string> first =
        catalogue::ReadMessageTextFrom(cataloguePath, kTextDesignFirstLine);
    if (!first || first->empty()) {
        return Error{subject + " cannot be read or has no text " +
                     std::to_string(kTextDesignFirstLine) +
                     " (the first line of an ASCII design file)"};
    }
    // The first line is not compared with a fixed keyword as the other two texts are; it is only
    // refused when it is the one that marks a board file.
    if (*first == designdata::kBoardFirstLine) {
        return Error{subject + ": its text " + std::to_string(kTextDesignFirstLine) +
                     " is the first line of a board file"};
    }
    for (const ExpectedText& e : kExpected) {
        std::optional<std::string> text = catalogue::ReadMessageTextFrom(cataloguePath, e.number);
        // The comparison is exact, so "*units*" fails as a missing text does.
        if (!text || *text != e.keyword) {
            return Error{subject + ": its text " + std::to_string(e.number) + " is " +
                         (text ? "\"" + *text + "\"" : std::string("missing")) +
                         ", but ASCII design files use \"" + e.keyword + "\""};
        }
    }
    // Only the first line is handed on, since the other two texts are now known to equal the
    // keywords above.
    return LayoutTexts{cataloguePath, *first};
}

Result<LayoutTexts> layoutTextsFromSystemDirectory(const std::string& systemDir) {
    if (systemDir.empty()) {
        return Error{"the layout application's system folder is not given"};
    }
    return layoutTextsFromCatalogue(platform::joinPath(systemDir, catalogue::kCatalogueFileName));
}

Result<LayoutTexts> locateLayoutTexts() {
    // Must exist before the look-up starts, or its message boxes would go to the former desktop.
    CollectingDesktop desktop;
    if (shell::LocateLayoutConfiguration() != 1) {
        return Error{"the layout application's configuration file cannot be found" +
                     (desktop.texts.empty() ? std::string() : " (" + desktop.joined() + ")")};
    }
    // Tested before the path is resolved, so that a missing setting gets its own message with the
    // configuration file's name.
    if (shell::ReadLayoutSetting("directories", "SystemDir").empty()) {
        return Error{"the layout application's configuration file " +
                     shell::layoutConfigurationPath() +
                     " names no system folder ([directories] SystemDir)" +
                     (desktop.texts.empty() ? std::string() : " (" + desktop.joined() + ")")};
    }
    std::string path = shell::ResolveLayoutPath(shell::kDirSystem, catalogue::kCatalogueFileName);
    if (path.empty()) {
        return Error{"the layout application's message catalogue cannot be placed" +
                     (desktop.texts.empty() ? std::string() : " (" + desktop.joined() + ")")};
    }
    return layoutTextsFromCatalogue(path);
}

}  // namespace qv::outside

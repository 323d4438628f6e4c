/*
 * Checks message boxes, string table texts, file prompts, the wait cursor and the progress labels
 * without real windows. FakeDesktop stands in for the screen: a test queues answers or prompt
 * results, calls the dialog code and then inspects the recorded boxes and prompts. Failed
 * preconditions go through a process-wide hook that AssertCatcher takes over for a while. Folders
 * remembered by the open prompt go to the settings file, whose process-wide path SettingsFileTest
 * redirects and restores.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Assert.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "shell/ProgressLabels.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "shell/WaitCursor.h"
#include "support/FakeDesktop.h"

namespace qv::shell {
namespace {

using test::FakeDesktop;
using test::TempDir;

// Collects precondition reports for the lifetime of the object.
class AssertCatcher {
  public:
    // Keeps the former hook while installing its own. The lambda holds this object's address, so
    // the object must stay where it is until the destructor has put the former hook back.
    AssertCatcher()
        : previous_(platform::setAssertHook([this](const std::string& l) { lines.push_back(l); })) {
    }
    // Catchers that overlap must end in reverse order, as scopes do, or a hook to a destroyed
    // object would be put back.
    ~AssertCatcher() { platform::setAssertHook(previous_); }
    // Declared ahead of previous_ on purpose: the initialiser of previous_ installs the hook that
    // appends here, so this vector must already exist.
    std::vector<std::string> lines;

  private:
    platform::AssertHook previous_;
};

// Points the settings file at a scratch folder for one test.
class SettingsFileTest : public ::testing::Test {
  protected:
    // The path is process-wide, so it is saved first. The new file does not exist until something
    // is written, which lets tests check that nothing was.
    void SetUp() override {
        saved_ = settingsFilePath();
        setSettingsFilePath(dir.file("quorvane.ini"));
    }
    // Also undoes paths that a test sets itself, as the test with a scratch file for each case
    // does.
    void TearDown() override { setSettingsFilePath(saved_); }

    TempDir dir;
    FakeDesktop desktop;

  private:
    std::string saved_;
};

TEST(MessageBoxCore, KindsGiveIconAndCaption) {
    struct Case {
        int kind;
        BoxIcon icon;
        const char* caption;
        bool reported;
    };
    // The last field tells whether the kind is reported as a failed precondition. The report does
    // not stop the box from being shown.
    const Case cases[] = {
        {kMsgInformation, BoxIcon::Information, "Quorvane", false},
        {kMsgWarning, BoxIcon::Exclamation, "Quorvane - Warning", false},
        {kMsgError, BoxIcon::Stop, "Quorvane - Error", false},
        // No kind: reported, then shown like a plain OK box (exclamation, plain title).
        {kMsgNone, BoxIcon::Exclamation, "Quorvane", true},
    };
    for (const Case& c : cases) {
        // A new desktop and catcher for each kind keep the counts below to one box and at most one
        // report.
        FakeDesktop desktop;
        AssertCatcher asserts;
        StdDialog dialog;
        EXPECT_EQ(dialog.DisplayMessage("text", c.kind), kIdOk);
        ASSERT_EQ(desktop.boxes.size(), 1u);
        const MessageBoxRequest& box = desktop.boxes[0];
        EXPECT_EQ(box.text, "text");
        EXPECT_EQ(box.caption, c.caption) << c.kind;
        EXPECT_EQ(box.icon, c.icon) << c.kind;
        EXPECT_EQ(box.buttons, BoxButtons::Ok);
        EXPECT_EQ(asserts.lines.size(), c.reported ? 1u : 0u) << c.kind;
    }
}

TEST(MessageBoxCore, BoxesWithoutIconGetOneFromTheirButtons) {
    struct Case {
        BoxButtons buttons;
        BoxIcon icon;
    };
    // The caller's BoxIcon::None asks for a choice by buttons: OK boxes get an exclamation mark
    // and yes/no boxes a question mark, while the abort and retry sets stay without an icon.
    const Case cases[] = {
        {BoxButtons::Ok, BoxIcon::Exclamation},        {BoxButtons::OkCancel, BoxIcon::Exclamation},
        {BoxButtons::YesNo, BoxIcon::Question},        {BoxButtons::YesNoCancel, BoxIcon::Question},
        {BoxButtons::AbortRetryIgnore, BoxIcon::None}, {BoxButtons::RetryCancel, BoxIcon::None},
    };
    FakeDesktop desktop;
    for (const Case& c : cases) {
        ShowMessageBox("t", c.buttons, BoxIcon::None, 1);
        // One desktop serves all rows, so the newest box is the one to look at.
        EXPECT_EQ(desktop.boxes.back().icon, c.icon);
        EXPECT_EQ(desktop.boxes.back().caption, "Quorvane");
    }
}

TEST(MessageBoxCore, DefaultButtonAndMinimisedWindow) {
    FakeDesktop desktop;
    // Pairs of the button asked for and the one shown. 1 to 3 are kept; 0, 4 and -2 fall outside
    // and become 1.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {-2, 1}};
    for (auto [asked, shown] : cases) {
        StdDialog dialog;
        dialog.SetDefaultButton(asked);
        // Asks with three buttons, so that 3 is a real choice of default.
        dialog.AskYesNoCancel("?");
        EXPECT_EQ(desktop.boxes.back().defaultButton, shown) << asked;
    }
    // None of the boxes above may restore a window that was not minimised, so the count of 1 below
    // comes from the last box alone.
    EXPECT_EQ(desktop.restoreCount, 0);

    // Showing a box has to bring a minimised window back first, or the user could miss the
    // question.
    desktop.minimised = true;
    StdDialog().DisplayMessage("back", kMsgInformation);
    EXPECT_FALSE(desktop.minimised);
    EXPECT_EQ(desktop.restoreCount, 1);
}

TEST(MessageBoxCore, QuestionsMapAnswers) {
    FakeDesktop desktop;
    StdDialog dialog;
    // Answers are taken in order, one for each box. AskYesNo knows yes and no; cancel and the
    // stray OK both become kAnswerOther.
    desktop.answers = {kIdYes, kIdNo, kIdCancel, kIdOk};
    EXPECT_EQ(dialog.AskYesNo("q"), kAnswerYes);
    EXPECT_EQ(dialog.AskYesNo("q"), kAnswerNo);
    EXPECT_EQ(dialog.AskYesNo("q"), kAnswerOther);
    EXPECT_EQ(dialog.AskYesNo("q"), kAnswerOther);
    // The first four answers are used up by now. Here cancel has a result of its own, and retry,
    // which is not among the buttons, becomes kAnswerOther.
    desktop.answers = {kIdYes, kIdNo, kIdCancel, kIdRetry};
    EXPECT_EQ(dialog.AskYesNoCancel("q"), kAnswerYes);
    EXPECT_EQ(dialog.AskYesNoCancel("q"), kAnswerNo);
    EXPECT_EQ(dialog.AskYesNoCancel("q"), kAnswerCancel);
    EXPECT_EQ(dialog.AskYesNoCancel("q"), kAnswerOther);
    // Boxes 0 to 3 come from AskYesNo and 4 to 7 from AskYesNoCancel, so one of each group is
    // checked for its buttons.
    EXPECT_EQ(desktop.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(desktop.boxes[4].buttons, BoxButtons::YesNoCancel);
    for (const auto& box : desktop.boxes) {
        EXPECT_EQ(box.icon, BoxIcon::Question);
        EXPECT_EQ(box.caption, "Quorvane");
    }
}

TEST(ShowMessage, FormatsTheStringTableText) {
    FakeDesktop desktop;
    // The number picks the text and the further arguments fill its gaps in order. The doubled
    // backslashes are C++ escapes; the box shows single ones.
    ShowMessage(kStrFileNotFound, kMsgWarning, "C:\\work\\a.sch");
    ShowMessage(kStrUsePreviousFile, kMsgInformation, "b.eco");
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].text, "Could not find file \"C:\\work\\a.sch\"");
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");
    EXPECT_EQ(desktop.boxes[0].defaultButton, 1);
    EXPECT_EQ(desktop.boxes[1].text,
              "Could not find \"b.eco\" file.\nDo you want to use some previously created?");
    // Uses the same table and gap filling but returns the text instead of showing it, so the
    // desktop still holds two boxes.
    EXPECT_EQ(FormatAppString(kStrForwardNetlisterCommand, "top", "/p/c.cfg"),
              "ZODEZU top STD -config /p/c.cfg");
}

TEST(ShowMessage, CutsLongTextsAt1023Characters) {
    FakeDesktop desktop;
    std::string longName(2000, 'n');
    ShowMessage(kStrCannotShowFile, kMsgWarning, longName.c_str());
    ASSERT_EQ(desktop.boxes.size(), 1u);
    const std::string& text = desktop.boxes[0].text;
    EXPECT_EQ(text.size(), 1023u);
    // "Could not show file " takes 20 characters, which leaves 1003 of the 2000 for the name. The
    // end of the sentence, ". File not found.", is lost with the rest.
    EXPECT_EQ(text, "Could not show file " + std::string(1003, 'n'));

    // Exactly at the limit nothing is cut.
    std::string fits(1023 - std::string("Could not show file . File not found.").size(), 'm');
    std::string whole = FormatAppString(kStrCannotShowFile, fits.c_str());
    EXPECT_EQ(whole, "Could not show file " + fits + ". File not found.");
    EXPECT_EQ(whole.size(), 1023u);
}

TEST(ShowMessage, NumbersWithoutTextAreReportedAndShowNothing) {
    FakeDesktop desktop;
    AssertCatcher asserts;
    for (int id : {101, 133, 134, 99, 136}) {
        EXPECT_FALSE(HasAppString(id)) << id;
        ShowMessage(id, kMsgError);
    }
    EXPECT_TRUE(desktop.boxes.empty());
    // One report for each of the five numbers, although each is used twice: asking HasAppString
    // first does not add a second one.
    EXPECT_EQ(asserts.lines.size(), 5u);
    EXPECT_EQ(LoadAppString(kStrAppTitle), "Quorvane");
    EXPECT_EQ(LoadAppString(kStrOleInitFailed),
              "OLE initialization failed.  Make sure that the OLE libraries are the correct "
              "version.");
}

TEST_F(SettingsFileTest, OpenPromptRemembersDirectoryPerExtension) {
    // The first prompt returns a file and the second is cancelled, which std::nullopt stands for.
    // Nothing is queued for the two later prompts, whose results are not looked at.
    desktop.promptResults = {std::string("C:\\boards\\main.pcb"), std::nullopt};
    StdDialog dialog;
    EXPECT_EQ(dialog.OpenFilePrompt("Open", "pcb", "PCB (*.pcb)|*.pcb||", "", ""),
              "C:\\boards\\main.pcb");
    // The extension is the key and the folder the value, with its closing backslash kept. The
    // section name is part of the stored format and must match the dialog code letter for letter.
    EXPECT_EQ(platform::Profile(settingsFilePath()).read("Extentions", "pcb"),
              std::optional<std::string>("C:\\boards\\"));
    // Refers to an element of desktop.prompts, which a further prompt may move in memory, so it is
    // used only before the next one.
    const FilePromptRequest& first = desktop.prompts[0].request;
    EXPECT_FALSE(desktop.prompts[0].save);
    // Nothing was stored for "pcb" when the first prompt opened, so it had no folder to start in.
    EXPECT_EQ(first.initialDirectory, "");
    EXPECT_TRUE(first.fileMustExist && first.hideReadOnly && first.overwritePrompt);

    // The next prompt for that extension starts there; cancel gives an empty text.
    EXPECT_EQ(dialog.OpenFilePrompt("", "pcb", "", "x.pcb", ""), "");
    EXPECT_EQ(desktop.prompts[1].request.initialDirectory, "C:\\boards\\");
    EXPECT_EQ(desktop.prompts[1].request.fileName, "x.pcb");

    // An explicit directory wins; an unknown extension starts nowhere in particular.
    dialog.OpenFilePrompt("", "pcb", "", "", "/explicit/");
    // "C:\\boards\\" is still stored for "pcb" at this point, so the explicit folder really has to
    // win over it.
    EXPECT_EQ(desktop.prompts[2].request.initialDirectory, "/explicit/");
    dialog.OpenFilePrompt("", "sch", "", "", "");
    EXPECT_EQ(desktop.prompts[3].request.initialDirectory, "");
}

TEST_F(SettingsFileTest, OnlyPathsWithExtensionAndDirectoryAreRemembered) {
    struct Case {
        const char* path;
        const char* key;  // nullptr: nothing written
        const char* directory;
    };
    // The key is what follows the last dot, so b.tar.gz gives "gz". The folder runs up to and
    // including the last separator, or the drive colon when there is no separator, so "D:file.asc"
    // gives "D:".
    const Case cases[] = {
        {"/home/u/b.sch", "sch", "/home/u/"},
        {"D:file.asc", "asc", "D:"},
        {"/a.dir/b.tar.gz", "gz", "/a.dir/"},
        {"/home/u/README", nullptr, nullptr},  // no extension
        {"/a.dir/noext", nullptr, nullptr},    // a dot before the separator does not count
        {"name.eco", nullptr, nullptr},        // no directory
        {"/home/u/trailing.", nullptr, nullptr},
        // The settings file cannot hold a line break: such a path is not remembered at all,
        // rather than cut with the rest written as lines of their own.
        {"/home/u/new\nfolder/b.sch", nullptr, nullptr},
        {"/a\n[Injected]\nx=/b.pcb", nullptr, nullptr},
        {"/home/u/b.s\nch", nullptr, nullptr},
        {"/home/u\r/b.sch", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A settings file of its own for each row means that the keys read below can come only
        // from that row's path.
        TempDir scratch;
        setSettingsFilePath(scratch.file("s.ini"));
        // The result tells whether the folder was stored, and it has to agree with what the file
        // holds.
        EXPECT_EQ(RememberDirectory(c.path), c.key != nullptr) << c.path;
        std::vector<std::string> keys = platform::Profile(settingsFilePath()).keys("Extentions");
        if (!c.key) {
            EXPECT_TRUE(keys.empty()) << c.path;
            // Stricter than the empty key list: a refused path must not even create the file.
            // Reading the keys above does not create it either.
            EXPECT_FALSE(std::filesystem::exists(settingsFilePath())) << c.path;
            continue;
        }
        EXPECT_EQ(keys, std::vector<std::string>{c.key}) << c.path;
        EXPECT_EQ(platform::Profile(settingsFilePath()).getString("Extentions", c.key, ""),
                  c.directory);
    }
}

TEST_F(SettingsFileTest, PromptWithoutExtensionLooksUpButNeverWritesTheStarKey) {
    // Puts a folder under the key used for prompts without an extension, so that the lookup has
    // something to find.
    platform::Profile(settingsFilePath()).write("Extentions", "***", "/any/");
    desktop.promptResults = {std::string("/chosen/file")};
    StdDialog().OpenFilePrompt("", "", "", "", "");
    EXPECT_EQ(desktop.prompts[0].request.initialDirectory, "/any/");
    // The chosen file has no extension, so there is no key to store its folder under. "/any/"
    // stays as it was and does not become "/chosen/".
    EXPECT_EQ(platform::Profile(settingsFilePath()).keys("Extentions"),
              std::vector<std::string>{"***"});
    EXPECT_EQ(platform::Profile(settingsFilePath()).getString("Extentions", "***", ""), "/any/");
}

TEST_F(SettingsFileTest, SavePromptCollapsesBackslashesAndRemembersNothing) {
    // This result has both a folder and an extension, so an open prompt would have remembered it.
    // That makes the empty key list at the end meaningful.
    desktop.promptResults = {std::string("/out/new.eco")};
    StdDialog dialog;
    // With the C++ escapes resolved, the name holds runs of two, three and one backslashes, and
    // each run becomes a single one.
    EXPECT_EQ(dialog.SaveFilePrompt("Save", "eco", "", "C:\\\\work\\\\\\proj\\a.eco", ""),
              "/out/new.eco");
    ASSERT_EQ(desktop.prompts.size(), 1u);
    EXPECT_TRUE(desktop.prompts[0].save);
    EXPECT_EQ(desktop.prompts[0].request.fileName, "C:\\work\\proj\\a.eco");
    EXPECT_FALSE(desktop.prompts[0].request.fileMustExist);
    EXPECT_TRUE(platform::Profile(settingsFilePath()).keys("Extentions").empty());
}

TEST(WaitCursor, NestsAndEndsOnDestruction) {
    FakeDesktop desktop;
    {
        // Begins at once. The fake counts how many wait cursors are active, and one object adds at
        // most one to that depth, however often Begin is called.
        WaitCursor outer;
        EXPECT_EQ(desktop.waitDepth, 1);
        outer.Begin();  // already showing: no second begin
        EXPECT_EQ(desktop.waitDepth, 1);
        {
            // Built with false, it stays idle until Begin is called.
            WaitCursor inner(false);
            EXPECT_FALSE(inner.Showing());
            inner.End();  // not showing: nothing to end
            EXPECT_EQ(desktop.waitDepth, 1);
            inner.Begin();
            EXPECT_EQ(desktop.waitDepth, 2);
        }
        // The inner cursor was still showing when its scope ended, so its destructor brought the
        // depth from 2 back to 1.
        EXPECT_EQ(desktop.waitDepth, 1);
        outer.End();
        // The second End does nothing, and neither does the destructor afterwards; otherwise the
        // depth would fall below 0.
        outer.End();
        EXPECT_EQ(desktop.waitDepth, 0);
    }
    EXPECT_EQ(desktop.waitDepth, 0);
    // The outer constructor and inner.Begin() make the two. The repeated outer.Begin() is not
    // counted.
    EXPECT_EQ(desktop.waitBegins, 2);
}

TEST(ProgressLabels, ForwardRowsFollowTheOptions) {
    const std::string title = "ViewDraw Forward Annotation";
    const std::string lib = "Loading Library Parts to Boardwright";
    const std::string load = "Loading ASCII file to Boardwright";
    const std::string produce = "Producing Boardwright ASCII file";
    const std::string compare = "Producing ECO file by comparision ASCII files";
    const std::string eco = "Loading ECO file to Boardwright";
    const std::string rules = "Loading Design Rules ASCII file to Boardwright";
    struct Case {
        ForwardLabelOptions options;
        ProgressLabels rows;
    };
    // Skipped steps leave no gap: the later rows move up and empty ones fill the end. Mode 1 loads
    // the netlist directly and shows no design rules row even when asked. Mode 2 has three netlist
    // steps, then the rules. Without the netlist the rules row goes as well.
    const Case cases[] = {
        {{true, true, 1, true}, {title, lib, load, "", "", ""}},
        {{false, true, 1, true}, {title, load, "", "", "", ""}},
        {{true, true, 2, true}, {title, lib, produce, compare, eco, rules}},
        {{true, true, 2, false}, {title, lib, produce, compare, eco, ""}},
        {{false, true, 2, true}, {title, produce, compare, eco, rules, ""}},
        {{true, false, 2, true}, {title, lib, "", "", "", ""}},
        {{false, false, 1, false}, {title, "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Compares all six rows at once, so a label left over in a row that should be empty fails
        // too.
        EXPECT_EQ(ForwardProgressLabels(c.options), c.rows)
            << c.options.passLibraryParts << c.options.passNetlist << c.options.designMode
            << c.options.passDesignRules;
    }
}

TEST(ProgressLabels, BackwardRowsFollowTheOptions) {
    // Five steps, used when the first option is true and the second is 2.
    const ProgressLabels comparing = {"Producing original ASCII files from ViewDraw",
                                      "Producing Boardwright ASCII file for DELTANET",
                                      "Producing ECO file by comparision ASCII files",
                                      "Producing Boardwright ASCII file for DEVEZU",
                                      "ViewDraw Backward Annotation",
                                      ""};
    // The last two working steps of the longer list, moved to the top. Changing either option
    // alone is enough to get this list.
    const ProgressLabels existing = {"Producing Boardwright ASCII file for DEVEZU",
                                     "ViewDraw Backward Annotation",
                                     "",
                                     "",
                                     "",
                                     ""};
    EXPECT_EQ(BackwardProgressLabels({true, 2}), comparing);
    EXPECT_EQ(BackwardProgressLabels({true, 1}), existing);
    EXPECT_EQ(BackwardProgressLabels({false, 2}), existing);
}

}  // namespace
}  // namespace qv::shell

// What the simulated layout application asks before unsaved work is lost: an untitled board is
// saved under the name asked for in the Save As prompt, and a prompt cancelled keeps the
// application open with the board unsaved.

#include "BoardwrightTestSupport.h"
#include "boardwright/BoardSaving.h"
#include "support/FakeDesktop.h"

namespace qv::boardwright::test {
namespace {

TEST_F(BoardwrightTest, AnUntitledBoardIsSavedUnderTheNameAskedFor) {
    qv::test::FakeDesktop desktop;
    host.start();
    std::shared_ptr<Document> board = application().newBoard();
    board->modified = true;

    desktop.promptResults = {std::nullopt, boards + "/new.pcb"};
    EXPECT_FALSE(AskToSaveChangedBoards(application(), true));  // Yes, then no name given
    EXPECT_TRUE(board->modified);
    EXPECT_TRUE(AskToSaveChangedBoards(application(), true));  // Yes, and a name
    EXPECT_FALSE(board->modified);
    EXPECT_EQ(board->path, boards + "/new.pcb");
    EXPECT_EQ(readFile(boards + "/new.pcb"), boardText(*board));

    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text, "The untitled board has changed.\nDo you want to save it?");
    ASSERT_EQ(desktop.prompts.size(), 2u);
    const qv::test::FakeDesktop::Prompt& prompt = desktop.prompts[1];
    EXPECT_TRUE(prompt.save);
    EXPECT_EQ(prompt.request.fileName, "default.pcb");
    EXPECT_EQ(prompt.request.defaultExtension, "pcb");
    EXPECT_EQ(prompt.request.initialDirectory, boards);  // the configuration's FileDir
}

}  // namespace
}  // namespace qv::boardwright::test

/*
 * Answers questions from values fixed at construction, so that a run needs nobody at the keyboard.
 * Each override handles the case those values cover, prints the question with the answer chosen
 * and flushes; other requests go to the terminal desktop's own method.
 */
#include "FlowDesktop.h"

#include <ostream>

namespace qv::qvflow {

namespace {

const char* answerText(int answer) {
    switch (answer) {
        case shell::kIdYes:
            return "yes";
        case shell::kIdNo:
            return "no";
        case shell::kIdCancel:
            return "cancel";
        default:
            return "ok";
    }
}

}  // namespace

FlowDesktop::FlowDesktop(std::ostream& err, Answer answer,
                         std::optional<std::string> openFileAnswer)
    : shell::TerminalDesktop(err, "qvflow: "),
      err_(&err),
      answer_(answer),
      openFileAnswer_(std::move(openFileAnswer)) {}

int FlowDesktop::messageBox(const shell::MessageBoxRequest& box) {
    const bool withCancel = box.buttons == shell::BoxButtons::YesNoCancel;
    if (!withCancel && box.buttons != shell::BoxButtons::YesNo) {
        return shell::TerminalDesktop::messageBox(box);
    }
    // No is the fallback, so a Cancel answer to a box without a Cancel button comes back as kIdNo
    // and prints "[yes/no] no".
    int answer = shell::kIdNo;
    if (answer_ == Answer::Yes) {
        answer = shell::kIdYes;
    } else if (answer_ == Answer::Cancel && withCancel) {
        answer = shell::kIdCancel;
    }
    printLines(*err_, prefix(),
               box.caption + ": " + box.text + (withCancel ? " [yes/no/cancel] " : " [yes/no] ") +
                   answerText(answer));
    err_->flush();
    return answer;
}

std::optional<std::string> FlowDesktop::openFile(const shell::FilePromptRequest& prompt) {
    // Tests whether an answer was given, not its text. The answer is not used up: a later prompt
    // gets the same path.
    if (!openFileAnswer_) {
        return shell::TerminalDesktop::openFile(prompt);
    }
    *err_ << prefix() << (prompt.title.empty() ? std::string("Open") : prompt.title) << ": "
          << *openFileAnswer_ << '\n';
    err_->flush();
    return openFileAnswer_;
}

void PrintingFileViewer::show(const std::string& path) {
    *out_ << "shown: " << path << '\n';
    out_->flush();
}

}  // namespace qv::qvflow

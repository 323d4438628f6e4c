/*
 * Feeds fuzz bytes to the design file readers and reports the first broken promise in
 * DesignRun::problem. The five format targets share readWriteRead, which parses, writes, parses
 * again and compares the two written texts, while a refused input goes to checkRefusal. The
 * deltaNet target splits its input into two designs and compares them twice, by a direct call of
 * compareDesigns and by running the entry point on scratch files, and the two outcomes must agree.
 * Those scratch files stay in gDeltaNetFiles from one input to the next until finishDeltaNetFuzz.
 */
#include "DesignInputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Compare.h"
#include "DeltaNetRun.h"
#include "ScratchFile.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoFile.h"
#include "designdata/PartTypeFile.h"
#include "designdata/SheetFile.h"

namespace qv::fuzz {
namespace {

using designdata::Result;

// The view borrows the fuzz bytes without a copy, so they must outlive it. It carries its own
// length: the bytes may hold zeros and need no terminator.
std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A refusal names the file and the line: "<file>:<line>: <text>" with a line from 1.
std::string checkRefusal(const std::string& error, std::string_view fileName) {
    std::string_view rest = error;
    // The prefix test comes first because substr throws when its start lies past the end. A
    // message that is just the file name leaves an empty rest, which differs from ":" and is
    // reported.
    if (!rest.starts_with(fileName) || rest.substr(fileName.size()).substr(0, 1) != ":") {
        return "refused without naming the file: \"" + error + "\"";
    }
    rest.remove_prefix(fileName.size() + 1);
    std::size_t digits = 0;
    // The cast keeps bytes above 127 from reaching isdigit as negative numbers, for which its
    // behaviour is undefined.
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        ++digits;
    }
    if (digits == 0 || rest[0] == '0' || rest.substr(digits, 2) != ": ") {
        return "refused without naming the line: \"" + error + "\"";
    }
    return {};
}

// Reads `text` with `parse`, then checks the promise of an accepted or a refused file.
// `write` gives a read value's canonical text.
template <class Parse, class Write>
DesignRun readWriteRead(std::string_view text, std::string_view fileName, Parse parse,
                        Write write) {
    DesignRun run;
    auto first = parse(text);
    if (!first) {
        // A refusal is a normal outcome: problem stays empty when the message is well formed, and
        // accepted stays false.
        run.problem = checkRefusal(first.error(), fileName);
        return run;
    }
    run.accepted = true;
    const std::string written = write(first.value());
    auto again = parse(written);
    if (!again) {
        run.problem = "the file written from an accepted one is refused: " + again.error() +
                      "\n--- written:\n" + written;
        return run;
    }
    const std::string rewritten = write(again.value());
    // The two written texts are compared with one another and not with the input, since an
    // accepted input need not be in canonical form. A writer that drops something on the first
    // pass and is stable afterwards is therefore not noticed here.
    if (rewritten != written) {
        run.problem =
            "the file written from an accepted one reads back differently\n--- "
            "written:\n" +
            written + "\n--- read back and written again:\n" + rewritten;
    }
    return run;
}

// The reader's board flag picks the writer. An ordinary design is written with the sections it was
// read with, under the same first line that parseAscii expects, so that the text can be read back.
std::string writeAsciiDesignAsRead(const designdata::AsciiDesign& d) {
    return d.board ? designdata::writeBoard(d)
                   : designdata::writeAsciiDesign(d, kFuzzAsciiFirstLine, d.sections);
}

Result<designdata::AsciiDesign> parseAscii(std::string_view text) {
    return designdata::parseAsciiDesign(text, kFuzzAsciiFirstLine, kFuzzAsciiName);
}

// The input split after its first line "*END*": the new design, then the old one.
std::pair<std::string_view, std::string_view> splitAtEnd(std::string_view text) {
    // For "A\n*END*\nB" the first pass sees "A" and moves start to 2. The second finds the line
    // end at 7, so next is 8 and the halves are "A\n*END*\n" and "B". The end line stays with the
    // new design.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Lines are cut at '\n' alone, so a file with CR LF line ends leaves the '\r' on the line.
        if (line == "*END*" || line == "*END*\r") {
            std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
            return {text.substr(0, next), text.substr(next)};
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Without an end line the whole input is the new design and the old one is empty text.
    return {text, {}};
}

}  // namespace

DesignRun sheetFuzzInput(const std::uint8_t* data, std::size_t size) {
    return readWriteRead(
        textOf(data, size), kFuzzSheetName,
        [](std::string_view text) { return designdata::parseSheet(text, "top", 1); },
        [](const designdata::Sheet& sheet) {
            // The writer takes a whole design and a sheet number, so the sheet is wrapped in a
            // design of one sheet, with the name and number it was parsed under.
            designdata::SchematicDesign design;
            design.name = "top";
            design.sheets.push_back(sheet);
            return designdata::writeSheet(design, 1);
        });
}

DesignRun partTypesFuzzInput(const std::uint8_t* data, std::size_t size) {
    return readWriteRead(
        textOf(data, size), kFuzzPartTypesName,
        [](std::string_view text) {
            return designdata::parsePartTypeDefinitions(text, kFuzzPartTypesName);
        },
        [](const designdata::PartTypeDefinitions& d) {
            return designdata::writePartTypeDefinitions(d);
        });
}

DesignRun boardFuzzInput(const std::uint8_t* data, std::size_t size) {
    return readWriteRead(
        textOf(data, size), kFuzzBoardName,
        [](std::string_view text) {
            // Unlike parseAscii this expects the board's first line, and the result goes to
            // writeBoard whatever its board flag says.
            return designdata::parseAsciiDesign(text, designdata::kBoardFirstLine, kFuzzBoardName);
        },
        [](const designdata::AsciiDesign& d) { return designdata::writeBoard(d); });
}

DesignRun asciiFuzzInput(const std::uint8_t* data, std::size_t size) {
    return readWriteRead(textOf(data, size), kFuzzAsciiName, parseAscii, writeAsciiDesignAsRead);
}

DesignRun ecoFuzzInput(const std::uint8_t* data, std::size_t size) {
    return readWriteRead(
        textOf(data, size), kFuzzEcoName,
        [](std::string_view text) { return designdata::parseEco(text, kFuzzEcoName); },
        [](const designdata::Eco& eco) { return designdata::writeEco(eco); });
}

namespace {

// Made by the first deltaNet input and then reused, so that later inputs overwrite the same files.
std::unique_ptr<ScratchFile> gDeltaNetFiles;

// deltaNet run as Quorvane runs it on the two texts; its result, and the ECO file's text when
// it wrote one.
std::pair<int, std::string> runDeltaNetOn(std::string_view newText, std::string_view oldText,
                                          const std::string& systemDir) {
    if (!gDeltaNetFiles) {
        gDeltaNetFiles = std::make_unique<ScratchFile>("deltanet", "new.asc");
    }
    const ScratchFile& files = *gDeltaNetFiles;
    const std::string oldFile = files.sibling("old.asc");
    const std::string ecoFile = files.sibling("out.eco");
    files.write(reinterpret_cast<const std::uint8_t*>(newText.data()), newText.size());
    ScratchFile::writeTo(oldFile, oldText);
    // The ECO file of an earlier input has to go first. Otherwise a run that writes none would
    // appear to have written the old one.
    std::remove(ecoFile.c_str());
    std::vector<std::string> args = {systemDir,
                                     files.path(),
                                     oldFile,
                                     ecoFile,
                                     "-d" + files.sibling("out.dif"),
                                     "-e" + files.sibling("out.err"),
                                     "-rpa"};
    // The pointers lead into the strings of args, which must therefore not grow or change its
    // strings from here until the run is over.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // The list ends in a null pointer as main's does. The count passed on is taken from args and
    // leaves it out.
    argv.push_back(nullptr);
    const int result = deltanet::runDeltaNet(static_cast<int>(args.size()), argv.data());
    std::string eco;
    ScratchFile::readFrom(ecoFile, eco);
    return {result, eco};
}

}  // namespace

void finishDeltaNetFuzz() {
    gDeltaNetFiles.reset();
}

DesignRun deltaNetFuzzInput(const std::uint8_t* data, std::size_t size,
                            const std::string& systemDir) {
    DesignRun run;
    auto [newText, oldText] = splitAtEnd(textOf(data, size));
    Result<designdata::AsciiDesign> newer = parseAscii(newText);
    Result<designdata::AsciiDesign> older = parseAscii(oldText);
    // The entry point runs even when a design was refused above, because its result for refused
    // input is checked too.
    const auto [result, ecoWritten] = runDeltaNetOn(newText, oldText, systemDir);
    if (!newer || !older) {
        // The ASCII design target checks the refusals' words.
        if (result != deltanet::kResultInput) {
            run.problem =
                "deltaNet gives " + std::to_string(result) + " for a design the reader refuses";
        }
        return run;
    }
    run.accepted = true;
    // The entry point gets its options as arguments in runDeltaNetOn. The two sets have to ask for
    // the same comparison, or the results below stop agreeing.
    deltanet::CompareOptions options;
    options.partChanges = true;
    options.attributeChanges = true;
    Result<deltanet::Comparison> compared =
        deltanet::compareDesigns(newer.value(), older.value(), options);
    if (!compared) {
        // A failed self-check is a problem whatever deltaNet returned. Any other reason is
        // acceptable as long as deltaNet reports the designs as incomparable.
        if (compared.error().find(deltanet::kSelfCheckFailure) != std::string::npos) {
            run.problem = "the comparison's own check failed: " + compared.error();
        } else if (result != deltanet::kResultIncomparable) {
            run.problem = "deltaNet gives " + std::to_string(result) +
                          " for designs that cannot be compared: " + compared.error();
        }
        return run;
    }
    const designdata::Eco& eco = compared.value().eco;
    run.differ = !eco.changes.empty();
    const std::string written = designdata::writeEco(eco);
    // The expected result is the number of changes, capped: 3 changes give 3, and 40000 give
    // 32767.
    const int expected = static_cast<int>(std::min<std::size_t>(eco.changes.size(), 32767));
    // The ECO text is compared just when there are changes; with none, the result alone has to
    // match.
    if (result != expected || (run.differ && ecoWritten != written)) {
        run.problem = "deltaNet gives " + std::to_string(result) + " for " +
                      std::to_string(expected) + " changes, or another ECO file:\n" + ecoWritten;
        return run;
    }
    // The check starts from the text made here, which equals the file deltaNet wrote whenever
    // there are changes.
    Result<designdata::Eco> back = designdata::parseEco(written, kFuzzEcoName);
    if (!back || designdata::writeEco(back.value()) != written) {
        run.problem = "the ECO made does not read back as written: " +
                      (back ? std::string("another ECO") : back.error()) + "\n--- ECO:\n" + written;
        return run;
    }
    // A design compared with itself must succeed and yield no change, whatever the old design was.
    Result<deltanet::Comparison> same =
        deltanet::compareDesigns(newer.value(), newer.value(), options);
    if (!same || !same.value().eco.changes.empty()) {
        run.problem = "the new design compared with itself: " +
                      (same ? designdata::writeEco(same.value().eco) : same.error());
    }
    return run;
}

}  // namespace qv::fuzz

/*
 * Turns the arguments of qvflow into one request, or into an exit status when there is nothing to
 * run. The options are first declared on a CLI11 parser with a subcommand for each command;
 * parsing then fills local variables, and the branch of the chosen command copies them into the
 * request. Whether an option was given is read from its count, so a choice left out stays an empty
 * optional instead of becoming a default. Rules that span several options are checked after
 * parsing, and a request is handed back only when all of them hold.
 */
#include "FlowCommandLine.h"

#include <cstdlib>
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>

#include "ToolMessages.h"

namespace qv::qvflow {
namespace {

// A pair of flags that set one choice on or off; neither given leaves the setting.
struct FlagPair {
    // Both point to options owned by the parser, so they are usable only while it lives, and only
    // once addFlagPair has set them.
    CLI::Option* on = nullptr;
    CLI::Option* off = nullptr;

    // Meaningful only after parsing, since the counts are zero before it. The two flags exclude
    // each other, so the order of the tests does not decide anything.
    std::optional<bool> value() const {
        if (on->count() > 0) {
            return true;
        }
        if (off->count() > 0) {
            return false;
        }
        return std::nullopt;
    }
};

// The name "rules" gives --rules and --no-rules. Giving both is a parse error, which is what lets
// the pair be read as a single three-way value.
FlagPair addFlagPair(CLI::App& sub, const std::string& name, const std::string& what) {
    FlagPair pair;
    pair.on = sub.add_flag("--" + name)->description("pass " + what);
    pair.off = sub.add_flag("--no-" + name)->description("do not pass " + what);
    pair.on->excludes(pair.off);
    return pair;
}

// What every command that runs a workflow takes.
struct CommonOptions {
    // The parser keeps references to these strings and writes to them while parsing, so the struct
    // must stay in place from addCommonOptions until the parse is over.
    std::string configuration;
    std::string board;
    std::string answer;
    CLI::Option* configurationOption = nullptr;
    CLI::Option* boardOption = nullptr;
    CLI::Option* answerOption = nullptr;
    CLI::Option* saveOption = nullptr;
};

// Called once for each subcommand with a struct of its own, so that the counts read later belong
// to the command that was run.
void addCommonOptions(CLI::App& sub, CommonOptions& common) {
    common.configurationOption = sub.add_option(
        "--config", common.configuration,
        "the forward/backward configuration file (default: the Documents page's setting)");
    common.boardOption = sub.add_option(
        "--board", common.board, "the layout design to connect with (default: the workspace's)");
    common.answerOption =
        sub.add_option("--answer", common.answer,
                       "how every yes/no(/cancel) question is answered (default: no)")
            ->check(CLI::IsMember({"yes", "no", "cancel"}));
    common.saveOption =
        sub.add_flag("--save-settings")
            ->description("write the settings back to the workspace's settings file");
}

// Call after parsing, and only for the command that was chosen. The count is tested rather than
// the text, so that an option left out keeps its field empty.
void takeCommonOptions(const CommonOptions& common, FlowRequest& request) {
    if (common.configurationOption->count() > 0) {
        request.configuration = common.configuration;
    }
    if (common.boardOption->count() > 0) {
        request.board = common.board;
    }
    if (common.answerOption->count() > 0) {
        // The option's check lets through only yes, no and cancel, so the last case can only be
        // cancel. A new answer word needs a change both there and here.
        request.answer = common.answer == "yes"  ? Answer::Yes
                         : common.answer == "no" ? Answer::No
                                                 : Answer::Cancel;
    }
    // Unlike the fields above, this is a plain bool: without the flag it is false, not "unset".
    request.saveSettings = common.saveOption->count() > 0;
}

// The numbers are those of FlowRequest::overwriteFlag: "--overwrite ask" becomes 2. The map is
// built on the first call and shared afterwards.
const std::map<std::string, int>& overwriteModes() {
    static const std::map<std::string, int> modes = {{"keep", 0}, {"overwrite", 1}, {"ask", 2}};
    return modes;
}

struct LibraryOptions {
    std::string library;
    std::string overwrite;
    CLI::Option* libraryOption = nullptr;
    CLI::Option* overwriteOption = nullptr;
};

void addLibraryOptions(CLI::App& sub, LibraryOptions& options) {
    options.libraryOption = sub.add_option(
        "--library", options.library,
        "the target library of the part types: a name of the layout application's library "
        "list, or its folder followed by its name (default: the Library page's setting)");
    // These words must stay the same as the keys of overwriteModes(): a word accepted here but
    // absent there would make at() throw after parsing has succeeded.
    options.overwriteOption =
        sub.add_option("--overwrite", options.overwrite,
                       "part types the library holds already: keep, overwrite or ask (default: "
                       "the Library page's setting)")
            ->check(CLI::IsMember({"keep", "overwrite", "ask"}));
}

void takeLibraryOptions(const LibraryOptions& options, FlowRequest& request) {
    if (options.libraryOption->count() > 0) {
        request.library = options.library;
    }
    if (options.overwriteOption->count() > 0) {
        request.overwriteFlag = overwriteModes().at(options.overwrite);
    }
}

}  // namespace

ParsedCommandLine parseFlowCommandLine(int argc, char** argv) {
    CLI::App app{
        "qvflow: runs one annotation workflow of Quorvane on a workspace, without a window, "
        "through the program's own clients and workflows",
        "qvflow"};
    tools::useToolMessages(app, "qvflow");
    // Exactly one command must be given, so one branch of the chain after the parse applies.
    app.require_subcommand(1);
    // --workspace may stand before or after the command.
    app.fallthrough();
    std::string workspace;
    app.add_option("--workspace", workspace, "the workspace folder")->required();
    double waitSeconds = 0;
    app.add_option("--wait", waitSeconds,
                   "when another program has the workspace, wait up to SECONDS for it "
                   "(default: refuse at once)")
        ->check([](const std::string& text) {
            // An empty result accepts the value, any other text is the error shown. The tests
            // refuse text with no number at its start ("soon"), text left over after it ("5s"),
            // and negative values; NaN fails the last comparison too.
            char* end = nullptr;
            double seconds = std::strtod(text.c_str(), &end);
            return end != text.c_str() && *end == '\0' && seconds >= 0
                       ? std::string()
                       : "takes a number of seconds, 0 or more, not " + text;
        })
        ->option_text("SECONDS");
    bool inProcess = false;
    app.add_flag("--in-process", inProcess,
                 "run the workspace's simulated tools inside qvflow instead of as programs of "
                 "their own on the session bus");

    // forward
    CLI::App* forward = app.add_subcommand(
        "forward", "forward annotation: the schematic, netlisted, into the board");
    CLI::Option* create =
        forward->add_flag("--create")->description("Create PCB: load the design as a new board");
    CLI::Option* update =
        forward->add_flag("--update")->description("Update PCB: update the board by an ECO");
    // With neither flag, designMode stays empty and the mode comes from the settings.
    create->excludes(update);
    FlagPair forwardNetlist = addFlagPair(*forward, "netlist", "parts, netlist and attributes");
    FlagPair forwardRules = addFlagPair(*forward, "rules", "the design rules");
    FlagPair libraryParts = addFlagPair(*forward, "library-parts", "the library parts");
    LibraryOptions forwardLibrary;
    addLibraryOptions(*forward, forwardLibrary);
    CommonOptions forwardCommon;
    addCommonOptions(*forward, forwardCommon);

    // library-parts
    CLI::App* parts = app.add_subcommand(
        "library-parts",
        "forward annotation with only \"Library Parts\": the part types into the target library");
    // Separate storage from the forward command's, though both declare the same options.
    LibraryOptions partsLibrary;
    addLibraryOptions(*parts, partsLibrary);
    CommonOptions partsCommon;
    addCommonOptions(*parts, partsCommon);

    // backward
    CLI::App* backward = app.add_subcommand(
        "backward", "backward annotation: the board's changes back into the schematic");
    CLI::Option* existing = backward->add_flag("--existing-eco")
                                ->description("use the existing ECO file beside the board");
    CLI::Option* comparison = backward->add_flag("--compare-netlists")
                                  ->description("create the ECO file by comparing the netlists");
    existing->excludes(comparison);
    FlagPair backwardNetlist = addFlagPair(*backward, "netlist", "parts, netlist and attributes");
    FlagPair backwardRules = addFlagPair(*backward, "rules", "the design rules");
    std::string ecoFile;
    CLI::Option* ecoFileOption = backward->add_option(
        "--eco-file", ecoFile,
        "the ECO file to use when there is none beside the board (answers its question yes "
        "unless --answer says otherwise, and its file prompt with this file)");
    CommonOptions backwardCommon;
    addCommonOptions(*backward, backwardCommon);

    // compare
    CLI::App* compare = app.add_subcommand(
        "compare", "compare the schematic with the board: the ECO and the difference report shown");
    CommonOptions compareCommon;
    addCommonOptions(*compare, compareCommon);

    // init
    CLI::App* init = app.add_subcommand(
        "init",
        "make a new workspace from a schematic project: an empty board of its design, a "
        "fresh layout installation with an empty target library");
    // The init options write straight into a request. Their fields are plain strings, so an
    // optional one left out stays empty.
    FlowRequest initRequest;
    init->add_option("--project", initRequest.project, "the schematic project folder to copy")
        ->required();
    init->add_option("--design", initRequest.design,
                     "the design (default: the one design of the project's SCH folder)");
    init->add_option("--library", initRequest.initLibrary,
                     "the name of the empty target library (default: the design's name)");
    init->add_option("--config", initRequest.initConfiguration,
                     "the project's forward/backward configuration file, by name (default: its "
                     "only .cfg file, or forward.cfg among several)");
    init->add_option("--catalogue", initRequest.catalogue,
                     "the layout application's message catalogue (default: boardwright.mdb "
                     "found beside qvflow or in its build)");

    // board
    CLI::App* board = app.add_subcommand(
        "board", "print the board's components and nets (reads the board file only)");
    std::string boardPath;
    // This command declares its own --board instead of the common options, because it runs no
    // workflow and has no use for a configuration, an answer or saved settings.
    CLI::Option* boardOption =
        board->add_option("--board", boardPath, "the board file (default: the workspace's)");

    ParsedCommandLine parsed;
    try {
        // The parser throws for --help as well as for errors. exit() prints the matching text and
        // gives 0 for help; CLI11's various error codes are all folded into kExitRefused. The
        // result then carries no request.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        parsed.exitStatus = code == 0 ? kExitDone : kExitRefused;
        return parsed;
    }

    // Starts from the init request so that its fields come along. For any other command they are
    // still empty.
    FlowRequest request = initRequest;
    request.workspace = workspace;
    request.waitSeconds = waitSeconds;
    request.inProcess = inProcess;
    // Returns the result with its request still unset, which marks it as a refusal.
    auto usageError = [&](const std::string& text) {
        std::cerr << "qvflow: " << text << " (see qvflow --help)\n";
        parsed.exitStatus = kExitRefused;
        return parsed;
    };

    if (forward->parsed()) {
        request.command = Command::Forward;
        if (create->count() > 0) {
            request.designMode = 1;
        } else if (update->count() > 0) {
            request.designMode = 2;
        }
        request.passNetlist = forwardNetlist.value();
        request.passDesignRules = forwardRules.value();
        request.passLibraryParts = libraryParts.value();
        takeLibraryOptions(forwardLibrary, request);
        takeCommonOptions(forwardCommon, request);
        // Comparing an empty optional with a bool gives false, so this fires only when both flags
        // were typed: --no-netlist --rules is refused, --rules alone is not.
        if (request.passNetlist == false && request.passDesignRules == true) {
            return usageError("--rules needs the parts, netlist and attributes (not --no-netlist)");
        }
    } else if (parts->parsed()) {
        request.command = Command::LibraryParts;
        // All three choices are fixed here rather than left empty, so that the workspace's
        // settings cannot add the netlist or the rules to this command.
        request.passNetlist = false;
        request.passDesignRules = false;
        request.passLibraryParts = true;
        takeLibraryOptions(partsLibrary, request);
        takeCommonOptions(partsCommon, request);
    } else if (backward->parsed()) {
        request.command = Command::Backward;
        if (existing->count() > 0) {
            request.ecoSource = 1;
        } else if (comparison->count() > 0) {
            request.ecoSource = 2;
        }
        request.passNetlist = backwardNetlist.value();
        request.passDesignRules = backwardRules.value();
        if (ecoFileOption->count() > 0) {
            // Only an explicit --compare-netlists conflicts. With neither source flag, --eco-file
            // is accepted and ecoSource stays empty.
            if (request.ecoSource == 2) {
                return usageError(
                    "--eco-file goes with the existing ECO file, not "
                    "--compare-netlists");
            }
            request.ecoFile = ecoFile;
        }
        takeCommonOptions(backwardCommon, request);
        if (request.passNetlist == false && request.passDesignRules == true) {
            return usageError("--rules needs the parts, netlist and attributes (not --no-netlist)");
        }
    } else if (compare->parsed()) {
        request.command = Command::Compare;
        takeCommonOptions(compareCommon, request);
    } else if (init->parsed()) {
        request.command = Command::Init;
    } else if (board->parsed()) {
        request.command = Command::Board;
        if (boardOption->count() > 0) {
            request.board = boardPath;
        }
    }
    // required() makes sure the option is present, not that its value has any text.
    if (request.workspace.empty()) {
        return usageError("--workspace needs a folder");
    }
    // The one place where the request is set, reached only after every check has passed.
    parsed.request = std::move(request);
    return parsed;
}

}  // namespace qv::qvflow

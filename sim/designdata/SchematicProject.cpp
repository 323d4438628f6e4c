/*
 * Moves designs and part type definitions between a project folder and memory. Reading loads the
 * text, parses it and checks the result before handing it back; saving checks first and touches
 * the disk afterwards. The number of sheets is stored nowhere: a design ends at the first sheet
 * number with no file, which is why saving also has to clear away files numbered beyond the last
 * sheet.
 */
#include "designdata/SchematicProject.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "designdata/PartTypeFile.h"
#include "designdata/SchematicChecks.h"
#include "designdata/SheetFile.h"
#include "designdata/TextFile.h"
#include "platform/Files.h"

namespace qv::designdata {
namespace {

std::string inProject(const std::string& projectDir, std::string_view relative) {
    std::string path = projectDir;
    // An empty folder name adds no slash, as that would turn the relative path into one from the
    // root.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += relative;
    return path;
}

// True when something (a file, or anything else) stands at the path.
bool pathTaken(const std::string& path) {
    struct stat st {};
    // lstat does not follow symbolic links, so a link whose target is gone still counts as taken
    // and is not mistaken for the end of the design.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string sheetPath(const std::string& projectDir, std::string_view design, int number) {
    return inProject(projectDir, sheetFileName(design, number));
}

Result<SchematicDesign> readDesign(const std::string& projectDir, std::string_view design) {
    SchematicDesign result;
    result.name = design;
    // Checked before the name becomes part of a path, so that a name with a slash cannot lead out
    // of SCH/.
    if (!isDesignName(design)) {
        return Error{"\"" + result.name + "\" cannot be the name of a design"};
    }
    // Files .1, .2 and .4 give a design of two sheets: the gap at .3 ends the loop and .4 is not
    // looked at.
    for (int number = 1; pathTaken(sheetPath(projectDir, design, number)); ++number) {
        Result<std::string> text = loadTextFile(sheetPath(projectDir, design, number));
        if (!text) {
            return Error{text.error()};
        }
        Result<Sheet> sheet = parseSheet(text.value(), design, number);
        if (!sheet) {
            return Error{sheet.error()};
        }
        result.sheets.push_back(std::move(sheet.value()));
    }
    if (result.sheets.empty()) {
        return Error{sheetPath(projectDir, design, 1) + ": design " + result.name +
                     " has no sheet 1"};
    }
    // Waits until all sheets are in, because rules such as one part type per reference designator
    // reach across sheets and parseSheet sees one sheet at a time.
    if (Result<void> r = validateDesign(result); !r) {
        return Error{r.error()};
    }
    return result;
}

Result<PartTypeDefinitions> readPartTypeDefinitions(const std::string& projectDir) {
    Result<std::string> text = loadTextFile(inProject(projectDir, kPartTypesFileName));
    if (!text) {
        return Error{text.error()};
    }
    return parsePartTypeDefinitions(text.value(), kPartTypesFileName);
}

Result<SchematicProject> readProject(const std::string& projectDir, std::string_view design) {
    Result<SchematicDesign> sheets = readDesign(projectDir, design);
    if (!sheets) {
        return Error{sheets.error()};
    }
    Result<PartTypeDefinitions> partTypes = readPartTypeDefinitions(projectDir);
    if (!partTypes) {
        return Error{partTypes.error()};
    }
    // Comes last because it needs both halves; the design has already passed its own checks in
    // readDesign.
    if (Result<void> r = checkDesignPartTypes(sheets.value(), partTypes.value()); !r) {
        return Error{r.error()};
    }
    return SchematicProject{std::move(sheets.value()), std::move(partTypes.value())};
}

Result<void> saveDesign(const std::string& projectDir, const SchematicDesign& design) {
    if (Result<void> r = validateDesign(design); !r) {
        return r;
    }
    const std::string folder = inProject(projectDir, "SCH");
    if (!platform::ensureDirectory(folder)) {
        return Error{folder + ": the folder cannot be made"};
    }
    // Every sheet is written before any replaces its file, so that one that cannot be (a sheet
    // the user protected) leaves the whole design on disk as it was.
    const int count = static_cast<int>(design.sheets.size());
    StagedFiles sheets;
    for (int number = 1; number <= count; ++number) {
        Result<void> staged =
            sheets.stage(sheetPath(projectDir, design.name, number), writeSheet(design, number));
        if (!staged) {
            return staged;
        }
    }
    // Looks for read-only leftovers before the commit, while refusing still leaves the old design
    // intact. Saving two sheets over an old design of four tests .3 and .4 here.
    for (int number = count + 1; pathTaken(sheetPath(projectDir, design.name, number)); ++number) {
        const std::string stale = sheetPath(projectDir, design.name, number);
        if (platform::isWriteProtected(stale)) {
            return Error{stale + ": cannot be removed (the file is read-only)"};
        }
    }
    if (Result<void> committed = sheets.commit(); !committed) {
        return committed;
    }
    // Deletes only after the commit, so a failed commit loses no old sheet. Going upwards matters
    // too: once .3 is gone, readDesign stops there even if removing .4 fails.
    for (int number = count + 1; pathTaken(sheetPath(projectDir, design.name, number)); ++number) {
        const std::string stale = sheetPath(projectDir, design.name, number);
        if (std::remove(stale.c_str()) != 0) {
            return Error{stale + ": cannot be removed (" + std::strerror(errno) + ")"};
        }
    }
    return {};
}

Result<void> savePartTypeDefinitions(const std::string& projectDir,
                                     const PartTypeDefinitions& definitions) {
    // Definitions that fail the check return here, before the file on disk is touched.
    if (Result<void> r = validatePartTypeDefinitions(definitions, kPartTypesFileName); !r) {
        return r;
    }
    return saveTextFile(inProject(projectDir, kPartTypesFileName),
                        writePartTypeDefinitions(definitions));
}

}  // namespace qv::designdata

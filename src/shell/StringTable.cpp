/*
 * Holds the program's texts in a constant array and finds them by number with a linear search that
 * both public functions share. Texts leave this code as copies, so callers never hold a view into
 * the table.
 */
#include "shell/StringTable.h"

#include <string_view>

namespace qv::shell {
namespace {

// The view points at a string literal, which lives as long as the program, so the table needs no
// allocation or cleanup.
struct Entry {
    int id;
    std::string_view text;
};

// Texts with %s are printf formats, and FormatAppStringV passes the arguments to vsnprintf without
// checking them. Adding, removing or reordering a %s therefore means changing the callers that
// format that text, and a percent sign meant literally in such a text must be written twice. For
// example, kStrCannotSaveDesign with the argument "amp" gives: Could not save ViewDraw design
// "amp". The order of the entries does not matter for lookup, but each number should appear once,
// since the search stops at the first match.
constexpr Entry kTable[] = {
    {kStrOleInitFailed,
     "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {kStrNoLayoutConfiguration, "Could not found Boardwright configuration file."},
    {kStrLibraryListEmpty, "Boardwright Library List is empty."},
    {kStrNoMessageCatalogue, "Could not found Boardwright message file."},
    {kStrNoCrossReference,
     "The Cross Reference file %s does not yet exist so the functions \"Selection Actions\" and "
     "\"Component Placement\" are disabled until either the \"Compare Designs\" or \"Forward to "
     "PCB\" commands have been executed."},
    {kStrMinimize, "Mi&nimize"},
    {kStrNotInProjectPath,
     "%s is not in the Viewlogic project path. Please change the Viewlogic project path, or "
     "enter a schematic name that is in the current path."},
    {kStrNewPcbFile, "New PCB file \"%s\" will be created"},
    {kStrForwardNetlisterCommand, "ZODEZU %s STD -config %s"},
    {kStrBackwardNetlisterCommand, "DEVEZU %s STD -config %s"},
    {kStrForwardNetlisterRunning, "ZODEZU running..."},
    {kStrExportingAscii, "Exporting ASCII file..."},
    {kStrComparingAscii, "Comparing ASCII files..."},
    {kStrNoDifferences, "No differences found"},
    {kStrFileNotFound, "Could not find file \"%s\""},
    {kStrNoConfigurationDocument, "Forward/Backward configuration file not defined"},
    {kStrCannotSaveDesign, "Could not save ViewDraw design \"%s\""},
    {kStrAsciiImportFailed, "Import ASCII file to Boardwright finished unsuccessful"},
    {kStrEcoImportFailed, "Import ECO file to Boardwright finished unsuccessful"},
    {kStrEcoExportFailed, "Export Boardwright ECO file finished unsuccessfully"},
    {kStrCannotCopyAscii, "Could not copy Boardwright ASCII file to ViewDraw working directory"},
    {kStrCannotReloadDesign, "Could not reload design correctly"},
    {kStrLibraryPathUndefined, "Library Path undefined"},
    {kStrLibraryNotInList, "Library %s absents in Boardwright Library libList"},
    {kStrCannotOpenLibrary, "Could not open PCB Library %s"},
    {kStrCannotShowFile, "Could not show file %s. File not found."},
    {kStrCannotOpenFile, "Could not open file \"%s\""},
    {kStrForwardNetlisterErrors, "ZODEZU finished with errors. See report file %s"},
    {kStrBackwardNetlisterErrors, "DEVEZU finished with errors. See report file %s"},
    {kStrEcoGeneratorFailed, "DELTANET failed"},
    {kStrNetlistExportFailed, "Export Netlist from Boardwright finished unsuccessful"},
    {kStrConnectionFailed, "Connection failed"},
    {kStrUsePreviousFile,
     "Could not find \"%s\" file.\nDo you want to use some previously created?"},
    {kStrAppTitle, "Quorvane"},
};

// Null means the table has no such number, for example 133, which lies in a gap of the numbering.
// A non-null result stays valid for the whole run.
const Entry* find(int id) {
    for (const Entry& e : kTable) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// Copying into a std::string also gives the terminating zero that vsnprintf needs when the text
// serves as a format, which a string_view does not promise.
std::string LoadAppString(int id) {
    const Entry* e = find(id);
    return e ? std::string(e->text) : std::string();
}

// Separates a missing number from a text, which the empty result of LoadAppString alone does not
// signal; ShowMessage asks here before it formats.
bool HasAppString(int id) {
    return find(id) != nullptr;
}

}  // namespace qv::shell

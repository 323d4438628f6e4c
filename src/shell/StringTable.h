#pragma once
// The program's own string table: the message texts and the application title. Numbers
// without a text here are not part of the table.

#include <string>

namespace qv::shell {

enum StringId : int {
    kStrOleInitFailed = 100,
    kStrNoLayoutConfiguration = 102,
    kStrLibraryListEmpty = 103,
    kStrNoMessageCatalogue = 104,
    kStrNoCrossReference = 105,
    kStrMinimize = 106,
    kStrNotInProjectPath = 107,
    kStrNewPcbFile = 108,
    kStrForwardNetlisterCommand = 109,
    kStrBackwardNetlisterCommand = 110,
    kStrForwardNetlisterRunning = 111,
    kStrExportingAscii = 112,
    kStrComparingAscii = 113,
    kStrNoDifferences = 114,
    kStrFileNotFound = 115,
    kStrNoConfigurationDocument = 116,
    kStrCannotSaveDesign = 117,
    kStrAsciiImportFailed = 118,
    kStrEcoImportFailed = 119,
    kStrEcoExportFailed = 120,
    kStrCannotCopyAscii = 121,
    kStrCannotReloadDesign = 122,
    kStrLibraryPathUndefined = 123,
    kStrLibraryNotInList = 124,
    kStrCannotOpenLibrary = 125,
    kStrCannotShowFile = 126,
    kStrCannotOpenFile = 127,
    kStrForwardNetlisterErrors = 128,
    kStrBackwardNetlisterErrors = 129,
    kStrEcoGeneratorFailed = 130,
    kStrNetlistExportFailed = 131,
    kStrConnectionFailed = 132,
    kStrUsePreviousFile = 135,
    kStrAppTitle = 57344,
};

// The text of a string, or an empty text when the table has none of that number.
std::string LoadAppString(int id);

// True when the table holds a text of that number.
bool HasAppString(int id);

}  // namespace qv::shell

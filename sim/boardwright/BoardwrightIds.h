#pragma once
// The simulated layout application's identity and the members its automation objects serve.
// The numbers are the application's: the client has its own copy of the ones it calls.

#include <string_view>

#include "automation/Dispatch.h"
#include "automation/Guid.h"

namespace qv::boardwright {

using automation::DispId;

inline constexpr std::string_view kProgId = "Boardwright.Application";
inline constexpr automation::Guid kClassId =
    automation::guidOf("{8E4B2A61-3F7C-4D95-A0B8-6C1D27E94F35}");
// Events of the application (Quit, OpenDocument) and of a document (Save, SelectionChange,
// PositionsChange), each on a connection point of its own object.
inline constexpr automation::Guid kApplicationEventsIid =
    automation::guidOf("{5C2E8B14-9A3D-4F61-B7E0-2D48C61F9A07}");
inline constexpr automation::Guid kDocumentEventsIid =
    automation::guidOf("{5C2E8B15-9A3D-4F61-B7E0-2D48C61F9A07}");

// What a fresh application answers for its name and version.
inline constexpr std::string_view kApplicationName = "TROX Boardwright";
inline constexpr std::string_view kApplicationVersion = "3.2";

// The application's message catalogue, in the system folder its configuration file names.
inline constexpr std::string_view kCatalogueFileName = "boardwright.mdb";

namespace app {
inline constexpr DispId kName = 0;
inline constexpr DispId kActiveDocument = 10003;
inline constexpr DispId kSaveAsDirectory = 10004;
inline constexpr DispId kProgramPath = 10005;
inline constexpr DispId kVisible = 10006;
inline constexpr DispId kVersion = 10010;
inline constexpr DispId kOpen = 10500;
inline constexpr DispId kNotify = 10510;
// Not a member any client of the application's own calls: why its last open, save, import,
// export or edit failed, for a program that drives it from another process (qvflow saving the
// boards a command changed) and has to say why.
inline constexpr DispId kLastError = 10999;
}  // namespace app

namespace document {
inline constexpr DispId kPath = 11004;
inline constexpr DispId kSaved = 11006;
inline constexpr DispId kMode = 11007;
inline constexpr DispId kSelected = 11501;
inline constexpr DispId kSelect = 11502;
inline constexpr DispId kSave = 11503;
inline constexpr DispId kSaveAs = 11504;
inline constexpr DispId kImportAscii = 11505;
inline constexpr DispId kImportEco = 11507;
inline constexpr DispId kComponents = 11511;
inline constexpr DispId kExportAscii = 11512;
}  // namespace document

namespace collection {
inline constexpr DispId kItem = 0;
inline constexpr DispId kCount = 13003;
}  // namespace collection

// Of a component, net or pin.
inline constexpr DispId kObjectName = 0;

// Object kinds of the selection members.
inline constexpr int kKindComponent = 1;
inline constexpr int kKindNet = 2;
inline constexpr int kKindPin = 3;
// Every kind at once: with an empty name and FALSE, the whole selection is cleared.
inline constexpr int kKindAll = 9999;

// The export writes only while the document is in this mode.
inline constexpr int kExportMode = 2;

// The notice of application member kNotify that a library was changed from outside; the
// application then reads that library's part types again.
inline constexpr int kNoticeLibraryChanged = 2001;

// Catalogue messages that make the ASCII design format's recognised lines.
inline constexpr int kMsgDesignFirstLine = 1759;
inline constexpr int kMsgUnitsLine = 27;
inline constexpr int kMsgRulesLine = 111141;

// Events.
namespace event {
inline constexpr DispId kOpenDocument = 10700;
inline constexpr DispId kQuit = 10701;
inline constexpr DispId kSave = 11700;
inline constexpr DispId kSelectionChange = 11701;
inline constexpr DispId kPositionsChange = 11702;
}  // namespace event

}  // namespace qv::boardwright

#pragma once
// The schematic editor's automation members that the client calls, by object, and the events
// it fires. The numbers and argument orders are the editor's; the same number means different
// things on different objects.

#include <string_view>

#include "automation/Dispatch.h"
#include "automation/Guid.h"

namespace qv::schematic_client::vd {

using automation::DispId;

inline constexpr std::string_view kProgId = "ViewDraw.Application";

// The editor's outgoing event interface; its application object offers it as a connection
// point.
inline constexpr automation::Guid kEventsIid =
    automation::guidOf("{B8CC7991-E03E-11D1-BE05-00A0C9204FDC}");

// Application
inline constexpr DispId kAppDocuments = 1;    // get: Documents collection
inline constexpr DispId kAppVisible = 2;      // get/put: Boolean
inline constexpr DispId kAppActiveView = 8;   // get: View, or none
inline constexpr DispId kAppInitialize = 19;  // method (WDIR, text): long
inline constexpr DispId kAppProjectDir = 56;  // get: text

// Documents
inline constexpr DispId kDocsCount = 1;         // get: long
inline constexpr DispId kDocsItem = 0;          // method (index from 1): Document, or none
inline constexpr DispId kDocsOpen = 7;          // method (file name): Document, or none
inline constexpr DispId kDocsSelectObject = 8;  // method (design, name, sheet, net flag): long
inline constexpr DispId kDocsSelectPin = 9;     // method (design, component, sheet, pin, 1)

// Document
inline constexpr DispId kDocPath = 3;          // get: text
inline constexpr DispId kDocModified = 7;      // get: Boolean
inline constexpr DispId kDocActivate = 8;      // method
inline constexpr DispId kDocSave = 12;         // method
inline constexpr DispId kDocViews = 14;        // method: Views collection
inline constexpr DispId kDocReloadSheet = 15;  // method (sheet number): Boolean

// Views and Selection collections
inline constexpr DispId kCollCount = 1;  // get: long
inline constexpr DispId kCollItem = 0;   // method (index from 1): object
inline constexpr DispId kSelType = 5;    // Selection method (index): type code

// View
inline constexpr DispId kViewSelection = 2;     // method (type mask, 1): Selection
inline constexpr DispId kViewRefresh = 5;       // method, after the client selected objects
inline constexpr DispId kViewDocument = 10;     // method: Document
inline constexpr DispId kViewSelectName = 17;   // method (name, TRUE): Boolean
inline constexpr DispId kViewSelectedNet = 18;  // method (TRUE, FALSE): text
inline constexpr DispId kViewSheet = 26;        // get: Sheet

// Sheet
inline constexpr DispId kSheetNumber = 10;          // get: long
inline constexpr DispId kSheetClearSelection = 14;  // method

// Component, Pin, Net
inline constexpr DispId kCompInstance = 15;  // method (0): instance identifier
inline constexpr DispId kPinOwner = 4;       // get: Component
inline constexpr DispId kPinName = 5;        // get: text
inline constexpr DispId kNetLabel = 5;       // get: text
inline constexpr DispId kNetMembers = 14;    // method: collection of member objects
inline constexpr DispId kNetNameOf = 13;     // method (member): holder of a net name, or none
inline constexpr DispId kNetHolderName = 1;  // the holder's text property
inline constexpr DispId kNetFlag22 = 22;     // put: written FALSE on a net found by its label

// Object type codes of the selection.
inline constexpr int kTypeNet = 5;
inline constexpr int kTypeComponent = 7;
inline constexpr int kTypePin = 12;
// The selection mask: the bits of the three codes.
inline constexpr int kSelectionMask = (1 << kTypeNet) | (1 << kTypeComponent) | (1 << kTypePin);

// Events
inline constexpr DispId kEvShutdown = 2;
inline constexpr DispId kEvDeactivateView = 4;
inline constexpr DispId kEvBeforeDocumentOpened = 5;
inline constexpr DispId kEvAfterDocumentOpened = 6;
inline constexpr DispId kEvDocumentSave = 7;
inline constexpr DispId kEvSelect = 10;

}  // namespace qv::schematic_client::vd

#pragma once
// The layout application's automation members that the client calls, by object, and the events
// it fires. The numbers and argument orders are the layout application's.

#include <string_view>

#include "automation/Dispatch.h"
#include "automation/Guid.h"

namespace qv::layout_client::bw {

using automation::DispId;

// The event interfaces of the application and of its documents.
inline constexpr automation::Guid kApplicationEventsIid =
    automation::guidOf("{5C2E8B14-9A3D-4F61-B7E0-2D48C61F9A07}");
inline constexpr automation::Guid kDocumentEventsIid =
    automation::guidOf("{5C2E8B15-9A3D-4F61-B7E0-2D48C61F9A07}");

// The one supported application.
inline constexpr std::string_view kSupportedName = "TROX Boardwright";
inline constexpr int kSupportedMajor = 3;
inline constexpr int kSupportedMinor = 0;

// Application
inline constexpr DispId kAppName = 0;
inline constexpr DispId kAppActiveDocument = 10003;
inline constexpr DispId kAppSaveAsDirectory = 10004;
inline constexpr DispId kAppProgramPath = 10005;
inline constexpr DispId kAppVisible = 10006;
inline constexpr DispId kAppVersion = 10010;
inline constexpr DispId kAppOpen = 10500;
inline constexpr DispId kAppLibraryParts = 10510;

// Document
inline constexpr DispId kDocPath = 11004;
inline constexpr DispId kDocSaved = 11006;  // TRUE when nothing is unsaved
inline constexpr DispId kDocMode = 11007;
inline constexpr DispId kDocSelected = 11501;
inline constexpr DispId kDocSelect = 11502;
inline constexpr DispId kDocSave = 11503;
inline constexpr DispId kDocSaveAs = 11504;
inline constexpr DispId kDocImportAscii = 11505;
inline constexpr DispId kDocImportEco = 11507;
inline constexpr DispId kDocPlacedComponents = 11511;
inline constexpr DispId kDocExportAscii = 11512;

// Collections and their items
inline constexpr DispId kCollCount = 13003;
inline constexpr DispId kCollItem = 0;
inline constexpr DispId kItemName = 0;

// Object kinds; kind 9999 with an empty name and FALSE clears the whole selection.
inline constexpr int kKindComponent = 1;
inline constexpr int kKindNet = 2;
inline constexpr int kKindPin = 3;
inline constexpr int kKindAll = 9999;

// Events
inline constexpr DispId kEvOpenDocument = 10700;
inline constexpr DispId kEvQuit = 10701;
inline constexpr DispId kEvSave = 11700;
inline constexpr DispId kEvSelectionChange = 11701;
inline constexpr DispId kEvPositionsChange = 11702;

}  // namespace qv::layout_client::bw

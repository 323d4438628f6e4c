#pragma once
// The simulated schematic editor's identity and the members its automation objects serve. The
// numbers are the editor's: the client has its own copy of the ones it calls.

#include <string_view>

#include "automation/Dispatch.h"
#include "automation/Guid.h"

namespace qv::viewdraw {

using automation::DispId;

inline constexpr std::string_view kProgId = "ViewDraw.Application";
inline constexpr automation::Guid kClassId =
    automation::guidOf("{3F6A9C21-7B4E-4D1A-9E52-C08B1D7A4E63}");
inline constexpr automation::Guid kEventsIid =
    automation::guidOf("{B8CC7991-E03E-11D1-BE05-00A0C9204FDC}");

// Registry key and value of the active project folder, which the editor publishes.
inline constexpr std::string_view kProjectKey =
    "HKEY_CURRENT_USER\\Software\\Viewlogic\\Workview_Office";
inline constexpr std::string_view kProjectValue = "ActiveProjectDir";

namespace app {
inline constexpr DispId kDocuments = 1;
inline constexpr DispId kVisible = 2;
inline constexpr DispId kActiveView = 8;
inline constexpr DispId kInitialize = 19;
inline constexpr DispId kProjectDir = 56;
}  // namespace app

namespace documents {
inline constexpr DispId kItem = 0;
inline constexpr DispId kCount = 1;
inline constexpr DispId kOpen = 7;
inline constexpr DispId kSelectObject = 8;
inline constexpr DispId kSelectPin = 9;
}  // namespace documents

namespace document {
inline constexpr DispId kPath = 3;
inline constexpr DispId kModified = 7;
inline constexpr DispId kActivate = 8;
inline constexpr DispId kSave = 12;
inline constexpr DispId kViews = 14;
inline constexpr DispId kReloadSheet = 15;
}  // namespace document

// Views, Selection and a net's members are collections.
namespace collection {
inline constexpr DispId kItem = 0;
inline constexpr DispId kCount = 1;
inline constexpr DispId kTypeOf = 5;  // Selection only
}  // namespace collection

namespace view {
inline constexpr DispId kSelection = 2;
inline constexpr DispId kRefresh = 5;
inline constexpr DispId kDocument = 10;
inline constexpr DispId kSelectName = 17;
inline constexpr DispId kSelectedNet = 18;
inline constexpr DispId kSheet = 26;
}  // namespace view

namespace sheet {
inline constexpr DispId kNumber = 10;
inline constexpr DispId kClearSelection = 14;
}  // namespace sheet

inline constexpr DispId kComponentInstance = 15;
inline constexpr DispId kPinOwner = 4;
inline constexpr DispId kPinName = 5;

namespace net {
inline constexpr DispId kLabel = 5;
inline constexpr DispId kNameOf = 13;
inline constexpr DispId kMembers = 14;
inline constexpr DispId kFindByLabel = 22;
inline constexpr DispId kHolderName = 1;  // of the object kNameOf hands back
}  // namespace net

// Object type codes.
inline constexpr int kTypeNet = 5;
inline constexpr int kTypeComponent = 7;
inline constexpr int kTypePin = 12;

// Events.
namespace event {
inline constexpr DispId kShutdown = 2;
inline constexpr DispId kDeactivateView = 4;
inline constexpr DispId kBeforeDocumentOpened = 5;
inline constexpr DispId kAfterDocumentOpened = 6;
inline constexpr DispId kDocumentSave = 7;
inline constexpr DispId kSelect = 10;
}  // namespace event

// The first parameter of Select: who changed the selection.
enum SelectCause : int { kSelectedByUser = 0, kSelectedByAutomation = 1, kSelectionCleared = 2 };

}  // namespace qv::viewdraw

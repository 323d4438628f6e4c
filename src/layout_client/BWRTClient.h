#pragma once
// The program's automation client of the layout application: it finds a running, supported
// instance (or starts one), makes the user's design the active document (offering to save a
// modified one first), advises the event sink on the application and on the document, and lets
// go again. The workflows import and export through its application object; cross-probing
// reads and sets the layout selection through it.
//
// Automation failures raise automation::AutomationError; the client catches them only while it
// looks for a running instance and while it disconnects.

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "automation/Ptr.h"
#include "crossprobe/SelectionList.h"

namespace qv::layout_client {

class CLayoutEventSink;
class LayoutHost;

class BWRTClient {
  public:
    explicit BWRTClient(LayoutHost& host);
    ~BWRTClient();
    BWRTClient(const BWRTClient&) = delete;
    BWRTClient& operator=(const BWRTClient&) = delete;

    // 1 while connected.
    int connected = 0;
    // The layout design's full path: written by the Documents page before connect, filled or
    // completed by connect, replaced by the application's Save event.
    std::string pcbPath;
    // 1 while disconnect is at work.
    int disconnecting = 0;

    // Connects to the design of pcbPath (empty: the running instance's active design, or a new
    // instance with nothing opened). 1 connected, 0 not.
    int connect();
    // Unadvises the sinks and releases the application. 1 disconnected, 0 not (a disconnect
    // already at work, or the application still counted connected after a failure).
    int disconnect();

    // Attaches the first running instance of the class that is a supported application.
    int findRunningApplication(const automation::Guid& clsid);
    // 1 when `name` and `version` ("major.minor") are those of a supported application.
    static int isSupportedApplication(std::string_view name, std::string_view version);
    // Offers to save the active document when it has unsaved changes; 1 go on, 0 cancelled.
    int saveActiveDocument();
    // Advises (on) or unadvises (off) the sink on the application and the active document. 1
    // when both were advised before the call.
    int setEventSinks(int on);
    // Shows a failed call on the status line; a server that has gone leaves the client
    // disconnected.
    void reportOleException(const automation::AutomationError& error);

    // Selection. The list is emptied first; the number of items read.
    int getSelection(crossprobe::SelectionList& list);
    void clearSelection();
    // Selects the layout objects of the schematic items and shows them.
    void selectItems(const crossprobe::SelectionList& schematicItems);
    // Fills the Selection Actions page's "Boardwright Selections" list.
    void showSelection(const crossprobe::SelectionList& list);

    const automation::DispatchDriver& application() const { return app_; }
    uint32_t appCookie() const { return appCookie_; }
    uint32_t docCookie() const { return docCookie_; }
    LayoutHost& host() const { return host_; }

  private:
    // Advises or unadvises the sink on one connection point: the application's or the active
    // document's.
    bool adviseOne(bool onDocument, bool on);

    LayoutHost& host_;
    automation::DispatchDriver app_;
    uint32_t appCookie_ = 0;
    uint32_t docCookie_ = 0;
    automation::Ptr<CLayoutEventSink> sink_;
};

}  // namespace qv::layout_client

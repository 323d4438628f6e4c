#pragma once
// The simulated layout application installed in a scratch folder, with a small board, and a
// client's view of it: its application object taken from the running object table, members
// called by number, and an event sink that records what it hears.
//
// The board "top.pcb": U1 (7400, placed), R1 (RES0805, unplaced), R2 (RES0805, placed); nets
// CLK (U1.1 R1.2), DATA (U1.4 R2.1), OUT (U1.3).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "automation/ConnectionPoint.h"
#include "automation/DispatchDriver.h"
#include "automation/Object.h"
#include "automation/Runtime.h"
#include "boardwright/BoardwrightHost.h"
#include "designdata/AsciiFile.h"

namespace qv::boardwright::test {

using automation::Dispatch;
using automation::DispId;
using automation::InvokeKind;
using automation::Ptr;
using automation::Variant;
using qv::test::readFile;
using qv::test::writeFile;

inline constexpr const char* kBoard = R"(*QVBOARD* V1
*UNITS* MILS
*RULES*
{
CLEARANCE 8
}
*PARTTYPES*
PARTTYPE 7400 DIP14:SO14
GATE 1
PIN 1 1 1A
PIN 2 1 1B
PIN 3 0 1Y
GATE 1
PIN 4 1 2A
PIN 5 1 2B
PIN 6 0 2Y
SIGNAL 14 VCC
SIGNAL 7 GND
PARTTYPE RES0805 R0805
GATE 0
PIN 1 0 1
PIN 2 0 2
*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
R2 RES0805 R0805
*PLACEMENT*
U1 1200 800 TOP 90
R1 UNPLACED
R2 300 400 BOTTOM 0
*NETS*
NET CLK
U1.1 R1.2
NET DATA
U1.4 R2.1
NET OUT
U1.3
*ATTRIBUTES*
U1 Value 74HC00
*END*
)";

// The first line of ASCII design files in the simulated catalogue.
inline constexpr const char* kDesignFirstLine = "!QVDES-ASCII-DESIGN V1";

// Records the events it is advised for (both of the application's interfaces) and hands each
// to `handler`, which may call back into the application.
class EventRecorder : public automation::Object<Dispatch> {
  public:
    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        EXPECT_EQ(kind, InvokeKind::Method);
        events.push_back(id);
        if (handler) {
            handler(id, args);
        }
        return {};
    }

    int count(DispId id) const {
        return static_cast<int>(std::count(events.begin(), events.end(), id));
    }

    std::vector<DispId> events;
    std::function<void(DispId, const std::vector<Variant>&)> handler;

  protected:
    void* findInterface(const automation::Guid& iid) override {
        if (iid == kApplicationEventsIid || iid == kDocumentEventsIid) {
            return static_cast<Dispatch*>(this);
        }
        return Object::findInterface(iid);
    }
};

// A sink advised on one connection point of an object, unadvised when this goes.
class Advised {
  public:
    Advised(const Ptr<Dispatch>& object, const automation::Guid& iid, EventRecorder* sink) {
        Ptr<automation::ConnectionPointContainer> container =
            object.query<automation::ConnectionPointContainer>();
        if (container) {
            point_ = container->findConnectionPoint(iid);
        }
        if (point_) {
            cookie_ = point_->advise(sink);
        }
    }
    ~Advised() {
        if (point_ && cookie_ != 0) {
            point_->unadvise(cookie_);
        }
    }
    Advised(const Advised&) = delete;
    Advised& operator=(const Advised&) = delete;

    bool ok() const { return cookie_ != 0; }

  private:
    Ptr<automation::ConnectionPoint> point_;
    uint32_t cookie_ = 0;
};

// Client calls, as the program makes them.
inline Variant get(const Ptr<Dispatch>& object, DispId id) {
    return automation::getProperty(object, id);
}
template <class... Args>
Variant call(const Ptr<Dispatch>& object, DispId id, Args&&... args) {
    return automation::callMethod(object, id, std::forward<Args>(args)...);
}

// The names of a collection's items, read one by one from index 1.
inline std::vector<std::string> namesOf(const Ptr<Dispatch>& collection) {
    std::vector<std::string> names;
    int32_t count = get(collection, collection::kCount).asLong();
    for (int32_t i = 1; i <= count; ++i) {
        Ptr<Dispatch> item = automation::getProperty(collection, collection::kItem, i).asObject();
        names.push_back(item ? get(item, kObjectName).asString() : "<none>");
    }
    return names;
}

inline std::vector<std::string> selected(const Ptr<Dispatch>& document, int kind) {
    return namesOf(call(document, document::kSelected, kind, "", true).asObject());
}

inline std::vector<std::string> components(const Ptr<Dispatch>& document, bool placed) {
    return namesOf(call(document, document::kComponents, placed).asObject());
}

// The status of the automation failure `call` raises; 0 when it raises none.
inline int32_t failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::AutomationError& e) {
        return e.scode();
    }
    return 0;
}

class BoardwrightTest : public ::testing::Test {
  protected:
    BoardwrightTest()
        : registryEnv("QUORVANE_REGISTRY", dir.file("registry.ini")),
          programPath(dir.file("bw/boardwright")),
          systemDir(dir.file("bw/system")),
          boards(dir.file("boards")),
          boardPath(dir.file("boards/top.pcb")) {
        std::filesystem::create_directories(systemDir);
        std::filesystem::create_directories(boards);
        std::filesystem::copy_file(QV_BOARDWRIGHT_MDB, systemDir + "/boardwright.mdb");
        writeFile(dir.file("bw/boardwright.ini"),
                  "[directories]\nSystemDir=" + systemDir + "\nFileDir=" + boards + "\n");
        writeFile(boardPath, kBoard);
        host.install(programPath);
    }

    ~BoardwrightTest() override { host.stop(); }

    // The running application as a client finds it: through the running object table.
    Ptr<Dispatch> client() {
        return automation::activeObjectTable().getActiveObject(kClassId).query<Dispatch>();
    }

    // The application started with top.pcb open; its document object as a client gets it.
    Ptr<Dispatch> startWithTop() {
        host.start();
        return call(client(), app::kOpen, boardPath).asObject();
    }

    Application& application() { return *host.running(); }
    Document& active() { return *application().activeDocument(); }

    // The board as its file would hold it.
    static std::string boardText(const Document& document) {
        return designdata::writeBoard(document.board);
    }

    qv::test::TempDir dir;
    qv::test::ScopedEnv registryEnv;
    std::string programPath;
    std::string systemDir;
    std::string boards;
    std::string boardPath;
    BoardwrightHost host;
};

}  // namespace qv::boardwright::test

/*
 * Checks the tables through which a client finds or starts a server: running objects by moniker,
 * active objects by class id, and the class registry with its program ids, server commands and
 * factories. The active object table works on top of a running object table, where its entries
 * appear under the name from activeObjectName. Registering returns a cookie, or 0 when refused,
 * and revoking with it gives the held reference back. The tests use tables and registry files of
 * their own, except the last, which works on the process-wide ones and has to clean up after
 * itself.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "automation/ActiveObjectTable.h"
#include "automation/ClassRegistry.h"
#include "automation/Runtime.h"
#include "automation/TestServer.h"

namespace qv::automation {
namespace {

using test::TestApp;

constexpr Guid kOtherClass = guidOf("{0F9E8D7C-6B5A-4938-2716-05F4E3D2C1B0}");

TEST(RunningObjectTable, EnumeratesMonikersAndFindsTheirObjects) {
    RunningObjectTable table;
    auto a = makeObject<TestApp>();
    auto b = makeObject<TestApp>();
    // Set apart from the default name so that reading kName below tells which object was found.
    b->name = "second";
    uint32_t ca =
        table.registerObject(Ptr<Dispatch>(a), makeMoniker(activeObjectName(test::kServerClass)));
    uint32_t cb = table.registerObject(Ptr<Dispatch>(b), makeMoniker("!" + kOtherClass.toString()));
    // One object may be listed under several monikers. Each entry holds its own reference, so b
    // stands at 3: its owner and two entries.
    uint32_t cc = table.registerObject(Ptr<Dispatch>(b), makeMoniker("file:///board.pcb"));
    ASSERT_NE(ca, 0u);
    EXPECT_EQ(table.registerObject(nullptr, makeMoniker("x")), 0u);
    EXPECT_EQ(a->refCount(), 2u);  // the table holds what it lists
    EXPECT_EQ(b->refCount(), 3u);

    // What a client does: walk the monikers, read the class id from the first "{".
    std::vector<std::string> names;
    Ptr<Unknown> found;
    for (const Ptr<Moniker>& m : table.enumRunning()) {
        std::string name = m->displayName();
        names.push_back(name);
        size_t brace = name.find('{');
        if (brace == std::string::npos) {
            continue;
        }
        // Guid::parse refuses trailing text, so this works only for names that end with the id.
        // The view points into name, which lives until the end of this pass.
        auto clsid = Guid::parse(std::string_view(name).substr(brace));
        if (clsid && *clsid == test::kServerClass) {
            found = table.getObject(*m);
        }
    }
    // The names are expected in the order of registration.
    EXPECT_EQ(names, (std::vector<std::string>{"!{6A1C2F40-1B7D-4E21-9C3A-5D0E8F7A1B01}",
                                               "!{0F9E8D7C-6B5A-4938-2716-05F4E3D2C1B0}",
                                               "file:///board.pcb"}));
    ASSERT_TRUE(found);
    Ptr<Dispatch> app = found.query<Dispatch>();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->invoke(test::kName, InvokeKind::PropertyGet, {}).asString(), "Test Server");
    // Both pointers hold a reference to a, which must be gone before the final counts are checked.
    app.reset();
    found.reset();

    EXPECT_TRUE(table.revoke(ca));
    EXPECT_FALSE(table.revoke(ca));
    EXPECT_FALSE(table.isRunning(*makeMoniker(activeObjectName(test::kServerClass))));
    EXPECT_TRUE(table.revoke(cb));
    EXPECT_TRUE(table.revoke(cc));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(a->refCount(), 1u);
    EXPECT_EQ(b->refCount(), 1u);
}

TEST(ActiveObjectTable, FindsTheActiveObjectOfAClass) {
    RunningObjectTable rot;
    // Declared after rot because it works through it: locals are destroyed in reverse order, so
    // rot outlives it.
    ActiveObjectTable active(rot);
    auto app = makeObject<TestApp>();
    EXPECT_FALSE(active.getActiveObject(test::kServerClass));
    uint32_t cookie = active.registerActiveObject(test::kServerClass, Ptr<Dispatch>(app));
    ASSERT_NE(cookie, 0u);
    EXPECT_FALSE(active.getActiveObject(kOtherClass));
    Ptr<Unknown> got = active.getActiveObject(test::kServerClass);
    EXPECT_EQ(got.query<Dispatch>().get(), static_cast<Dispatch*>(app.get()));
    got.reset();
    // It is listed in the running object table too.
    ASSERT_EQ(rot.enumRunning().size(), 1u);
    EXPECT_EQ(rot.enumRunning()[0]->displayName(), activeObjectName(test::kServerClass));
    EXPECT_TRUE(active.revokeActiveObject(cookie));
    EXPECT_EQ(app->refCount(), 1u);
}

TEST(ClassRegistry, ProgramIdsAndServerEntriesLiveInTheRegistryFile) {
    qv::test::TempDir dir;
    ClassRegistry registry(dir.file("registry.ini"));
    EXPECT_FALSE(registry.clsidFromProgId("Test.Application"));
    ASSERT_TRUE(registry.registerServer("Test.Application", test::kServerClass,
                                        "/opt/test/server /Automation"));
    EXPECT_EQ(registry.clsidFromProgId("Test.Application"), test::kServerClass);
    EXPECT_EQ(registry.localServer(test::kServerClass), "/opt/test/server /Automation");

    // Read through the registry stand-in, as any other reader would see it.
    platform::Registry raw(dir.file("registry.ini"));
    // raw reads the file on its own while registry is still open, so the entry is visible only if
    // registerServer has already written it out.
    EXPECT_EQ(raw.read("HKEY_CLASSES_ROOT\\CLSID\\{6A1C2F40-1B7D-4E21-9C3A-5D0E8F7A1B01}"
                       "\\LocalServer32"),
              "/opt/test/server /Automation");
    // Now the other way round: registry has to cope with an entry written by someone else, and a
    // malformed class id counts as no class id.
    ASSERT_TRUE(raw.write("HKEY_CLASSES_ROOT\\Broken.Application\\CLSID", "", "{not an id}"));
    EXPECT_FALSE(registry.clsidFromProgId("Broken.Application"));

    ASSERT_TRUE(registry.unregisterServer("Test.Application", test::kServerClass));
    EXPECT_FALSE(registry.clsidFromProgId("Test.Application"));
    EXPECT_FALSE(registry.localServer(test::kServerClass));
}

TEST(ClassRegistry, CreateInstanceUsesTheLatestFactoryAndReportsWhyItCannot) {
    qv::test::TempDir dir;
    ClassRegistry registry(dir.file("registry.ini"));
    ASSERT_TRUE(registry.registerServer("Test.Application", test::kServerClass, "/opt/srv"));

    // The lambda may share its name with the status namespace, because a name before :: is never
    // looked up as a variable.
    auto status = [&] {
        try {
            registry.createInstance(test::kServerClass);
        } catch (const AutomationError& e) {
            return e.scode();
        }
        return status::kOk;
    };
    EXPECT_EQ(status(), status::kServerExecFailure);  // installed, but nothing starts it

    int made = 0;
    uint32_t first = registry.registerFactory(test::kServerClass, [&] {
        ++made;
        // The new Ptr takes its own reference before the temporary from makeObject drops its one,
        // so the object survives the return.
        return Ptr<Unknown>(static_cast<Dispatch*>(makeObject<TestApp>().get()));
    });
    // A null result is not passed over in favour of the older factory. The first factory runs only
    // after this one is revoked, which is why made ends at 1.
    uint32_t failing = registry.registerFactory(test::kServerClass, [] { return Ptr<Unknown>(); });
    EXPECT_EQ(status(), status::kServerExecFailure);  // the latest answers, and makes nothing
    EXPECT_TRUE(registry.revokeFactory(failing));
    EXPECT_EQ(status(), status::kOk);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(registry.revokeFactory(first));
    EXPECT_FALSE(registry.revokeFactory(first));
    EXPECT_EQ(registry.registerFactory(kOtherClass, nullptr), 0u);
    EXPECT_EQ(status(), status::kServerExecFailure);
}

TEST(Runtime, TheProcessWideTablesAreShared) {
    qv::test::TempDir dir;
    // Has to be in place before classRegistry() is called below, so that the entry lands in the
    // temporary file.
    qv::test::ScopedEnv env("QUORVANE_REGISTRY", dir.file("registry.ini"));
    auto app = makeObject<TestApp>();
    uint32_t cookie =
        activeObjectTable().registerActiveObject(test::kServerClass, Ptr<Dispatch>(app));
    // Expects 1, so any test in this process that leaves an entry in the shared table would break
    // this one.
    EXPECT_EQ(runningObjectTable().size(), 1u);
    // The moniker is made anew here, so entries are matched by name and not by pointer.
    EXPECT_TRUE(runningObjectTable().isRunning(*makeMoniker(activeObjectName(test::kServerClass))));
    EXPECT_TRUE(activeObjectTable().revokeActiveObject(cookie));

    // The process-wide class registry follows the registry file of the environment.
    ASSERT_TRUE(classRegistry().registerServer("Test.Application", test::kServerClass, "srv"));
    EXPECT_EQ(platform::Registry(dir.file("registry.ini"))
                  .read("HKEY_CLASSES_ROOT\\Test.Application\\CLSID"),
              test::kServerClass.toString());
}

}  // namespace
}  // namespace qv::automation

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "automation/ClassRegistry.h"
#include "automation/DispatchDriver.h"
#include "automation/TestServer.h"

namespace qv::automation {
namespace {

using test::TestApp;

// The status of the AutomationError that `f` raises, 0 when it raises none.
template <class F>
int32_t statusOf(F&& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e.scode();
    }
    return 0;
}

TEST(DispatchDriver, TypedCallsAndResults) {
    auto app = makeObject<TestApp>();
    DispatchDriver d;
    d.attach(Ptr<Dispatch>(app).detach(), true);

    EXPECT_EQ(d.getString(test::kName), "Test Server");
    EXPECT_FALSE(d.getBool(test::kVisible));
    d.put(test::kVisible, true);
    EXPECT_TRUE(app->visible);
    d.put(test::kValue, 17);
    EXPECT_EQ(d.getLong(test::kValue), 17);
    EXPECT_EQ(d.call(test::kAdd, 40, 2).asLong(), 42);
    EXPECT_EQ(d.call(test::kConcat, "a", -3, false).asString(), "a/-3/false");

    Ptr<Dispatch> child = d.call(test::kChild, "U1").asObject();
    ASSERT_TRUE(child);
    EXPECT_EQ(static_cast<test::Child*>(child.get())->refCount(),
              1u);  // the result's reference is the caller's only one
    EXPECT_EQ(getProperty(child, test::kChildName).asString(), "U1");
    Ptr<Dispatch> none = d.call(test::kChild, "").asObject();
    EXPECT_FALSE(none);  // "none" is a null object
    EXPECT_EQ(statusOf([&] { getProperty(none, test::kChildName); }), status::kPointer);

    // The free helpers reach the same members as the driver.
    Ptr<Dispatch> appRef(app);
    putProperty(appRef, test::kValue, 3);
    EXPECT_EQ(
        callMethod(appRef, test::kAdd, getProperty(appRef, test::kValue).asLong(), 4).asLong(), 7);
}

TEST(DispatchDriver, FailuresRaiseAutomationErrors) {
    auto app = makeObject<TestApp>();
    DispatchDriver d;
    d.attach(Ptr<Dispatch>(app).detach(), true);

    EXPECT_EQ(statusOf([&] { d.get(999); }), status::kMemberNotFound);
    EXPECT_EQ(statusOf([&] { d.put(test::kName, "x"); }), status::kMemberNotFound);
    EXPECT_EQ(statusOf([&] { d.call(test::kAdd, 1); }), status::kBadParamCount);
    EXPECT_EQ(statusOf([&] { d.call(test::kAdd, "1", 2); }), status::kTypeMismatch);
    EXPECT_EQ(statusOf([&] { d.getString(test::kValue); }), status::kTypeMismatch);

    app->gone = true;
    try {
        d.getString(test::kName);
        ADD_FAILURE() << "no error from a server that has gone";
    } catch (const AutomationError& e) {
        EXPECT_EQ(codeOf(e.scode()), status::kRpcServerUnavailableCode);
        EXPECT_EQ(e.description(), "The remote procedure call server is unavailable.");
    }

    DispatchDriver empty;
    EXPECT_EQ(statusOf([&] { empty.get(test::kName); }), status::kPointer);
}

TEST(DispatchDriver, ReferencesBalanceOverAttachDetachAndRelease) {
    auto app = makeObject<TestApp>();  // the test's own reference
    ASSERT_EQ(app->refCount(), 1u);
    {
        DispatchDriver automatic;
        automatic.attach(Ptr<Dispatch>(app).detach(), true);
        EXPECT_EQ(app->refCount(), 2u);
        // Reattaching the same object keeps the one reference.
        automatic.attach(automatic.dispatch(), true);
        EXPECT_EQ(app->refCount(), 2u);
    }
    EXPECT_EQ(app->refCount(), 1u);  // released on destruction
    {
        DispatchDriver manual;
        manual.attach(Ptr<Dispatch>(app).detach(), false);
        EXPECT_EQ(app->refCount(), 2u);
        Dispatch* handedBack = manual.detach();
        EXPECT_FALSE(manual.attached());
        EXPECT_EQ(app->refCount(), 2u);  // detach does not release
        manual.attach(handedBack, false);
        manual.release();  // the explicit release
        EXPECT_FALSE(manual.attached());
        EXPECT_EQ(app->refCount(), 1u);
        manual.attach(Ptr<Dispatch>(app).detach(), false);
        EXPECT_EQ(manual.detach(), static_cast<Dispatch*>(app.get()));
        app->release();  // the owner of the non-automatic reference ends it
    }
    EXPECT_EQ(app->refCount(), 1u);  // destruction of the manual driver left it alone
    {
        // Attaching something else releases an automatic reference.
        auto other = makeObject<TestApp>();
        DispatchDriver d;
        d.attach(Ptr<Dispatch>(app).detach(), true);
        d.attach(Ptr<Dispatch>(other).detach(), true);
        EXPECT_EQ(app->refCount(), 1u);
        EXPECT_EQ(other->refCount(), 2u);
    }
}

TEST(DispatchDriver, CreateStartsARegisteredServer) {
    qv::test::TempDir dir;
    ClassRegistry registry(dir.file("registry.ini"));
    Ptr<TestApp> started;
    registry.registerFactory(test::kServerClass, [&] {
        started = makeObject<TestApp>();
        return Ptr<Unknown>(static_cast<Dispatch*>(started.get()));
    });

    // Not installed: the factory alone does not make the class known.
    std::optional<AutomationError> error;
    DispatchDriver d;
    EXPECT_FALSE(d.create(test::kServerClass, &error, &registry));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->scode(), status::kClassNotRegistered);
    EXPECT_FALSE(started);

    ASSERT_TRUE(registry.registerServer("Test.Application", test::kServerClass,
                                        "/opt/test/server /Automation"));
    error.reset();
    ASSERT_TRUE(d.create(test::kServerClass, &error, &registry));
    EXPECT_FALSE(error);
    EXPECT_TRUE(d.autoRelease());  // the client owns what it started
    EXPECT_EQ(started->refCount(), 2u);
    EXPECT_EQ(d.getString(test::kName), "Test Server");
    d.release();
    EXPECT_EQ(started->refCount(), 1u);
}

}  // namespace
}  // namespace qv::automation

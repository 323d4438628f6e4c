/*
 * Checks how events travel from a TestApp to TestSink objects within one process, with no
 * transport between them. A sink is advised on the point for kServerEvents and gets a nonzero
 * cookie; fire then calls the sink's invoke directly, on the caller's stack, and the cookie ends
 * the connection. Reference counts are checked along the way, because the point holds a sink while
 * it is advised and has to let go of it afterwards.
 */
#include <gtest/gtest.h>

#include "automation/DispatchDriver.h"
#include "automation/TestServer.h"

namespace qv::automation {
namespace {

using test::TestApp;
using test::TestSink;

// What a client does to advise its sink: container, point, advise.
uint32_t adviseOn(TestApp& app, const Guid& events, Unknown* sink) {
    // Returns 0 for a missing container, a missing point and a refused sink alike.
    Ptr<ConnectionPointContainer> container = Ptr<Dispatch>(&app).query<ConnectionPointContainer>();
    if (!container) {
        return 0;
    }
    Ptr<ConnectionPoint> point = container->findConnectionPoint(events);
    return point ? point->advise(sink) : 0;
}

TEST(Events, AdviseDeliversAndUnadviseStops) {
    auto app = makeObject<TestApp>();
    auto sink = makeObject<TestSink>();

    Ptr<ConnectionPointContainer> container = Ptr<Dispatch>(app).query<ConnectionPointContainer>();
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->findConnectionPoint(test::kOtherEvents));
    Ptr<ConnectionPoint> point = container->findConnectionPoint(test::kServerEvents);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->interfaceId(), test::kServerEvents);

    uint32_t cookie = point->advise(static_cast<Dispatch*>(sink.get()));
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(sink->refCount(), 2u);  // the point holds the sink while advised

    // fire returns how many sinks took the event: 1 here, and 0 below once the sink is gone.
    EXPECT_EQ(app->events().fire(test::kChanged, {7}), 1);
    EXPECT_EQ(sink->received, std::vector<int32_t>{7});

    EXPECT_TRUE(point->unadvise(cookie));
    // A cookie is good for one unadvise. The second must find nothing and release nothing, or the
    // count below would be wrong.
    EXPECT_FALSE(point->unadvise(cookie));
    EXPECT_EQ(sink->refCount(), 1u);
    EXPECT_EQ(app->events().fire(test::kChanged, {8}), 0);
    EXPECT_EQ(sink->received, std::vector<int32_t>{7});
}

TEST(Events, ASinkWithoutTheInterfaceIsRefused) {
    auto app = makeObject<TestApp>();
    // A Child is a Dispatch too, but unlike TestSink it has no findInterface that answers for
    // kServerEvents, so advise turns it down.
    auto notASink = makeObject<test::Child>("x");
    EXPECT_EQ(adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(notASink.get())), 0u);
    EXPECT_EQ(notASink->refCount(), 1u);
    EXPECT_EQ(app->events().connectionCount(), 0u);
}

TEST(Events, TwoSinksGetTheirOwnCookies) {
    auto app = makeObject<TestApp>();
    auto a = makeObject<TestSink>();
    auto b = makeObject<TestSink>();
    uint32_t ca = adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(a.get()));
    uint32_t cb = adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(b.get()));
    EXPECT_NE(ca, cb);
    app->events().fire(test::kChanged, {1});
    EXPECT_TRUE(app->events().unadvise(ca));
    app->events().fire(test::kChanged, {2});
    EXPECT_EQ(a->received, std::vector<int32_t>{1});
    EXPECT_EQ(b->received, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(app->events().unadvise(cb));
    EXPECT_EQ(a->refCount(), 1u);
    EXPECT_EQ(b->refCount(), 1u);
}

// The client calls the server; the server fires an event into the client's sink before the
// call returns; the sink calls the server again. All of it on this one thread, in that order.
TEST(Events, AnEventArrivesDuringTheClientsOwnCall) {
    auto app = makeObject<TestApp>();
    auto sink = makeObject<TestSink>();
    DispatchDriver d;
    // detach gives up the temporary's reference without releasing it, so the driver can take it
    // over.
    d.attach(Ptr<Dispatch>(app).detach(), true);

    std::vector<std::string> order;
    bool inCall = false;
    bool sawInCall = false;
    sink->onChanged = [&](int32_t n) {
        sawInCall = inCall;
        order.push_back("event " + std::to_string(n));
        // Re-entering the server from inside its own call.
        d.put(test::kValue, n + 1);
        order.push_back("value " + std::to_string(d.getLong(test::kValue)));
    };
    uint32_t cookie = adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(sink.get()));
    ASSERT_NE(cookie, 0u);

    inCall = true;
    // kSelect fires before it computes its result, so with 5 the handler sets and reads back 6
    // first, and only then does 10 come back.
    int32_t result = d.call(test::kSelect, 5).asLong();
    inCall = false;
    order.push_back("returned " + std::to_string(result));

    EXPECT_TRUE(sawInCall);
    EXPECT_EQ(order, (std::vector<std::string>{"event 5", "value 6", "returned 10"}));
    EXPECT_TRUE(app->events().unadvise(cookie));
    EXPECT_EQ(sink->refCount(), 1u);
}

TEST(Events, ASinkMayUnadviseItselfOrAnotherWhileAnEventIsFired) {
    auto app = makeObject<TestApp>();
    auto first = makeObject<TestSink>();
    auto second = makeObject<TestSink>();
    uint32_t c1 = adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(first.get()));
    uint32_t c2 = adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(second.get()));
    // The handler ends its own connection while it is being called, and that of a sink still to
    // come. fire has to survive both: the second sink is skipped and not counted, which gives 1.
    // This relies on sinks being called in the order they were advised.
    first->onChanged = [&](int32_t) {
        app->events().unadvise(c1);
        app->events().unadvise(c2);
    };
    EXPECT_EQ(app->events().fire(test::kChanged, {3}), 1);
    EXPECT_EQ(first->received.size(), 1u);
    EXPECT_TRUE(second->received.empty());  // unadvised before its turn
    EXPECT_EQ(app->events().connectionCount(), 0u);
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->refCount(), 1u);
}

TEST(Events, AFailingSinkDoesNotStopTheOthers) {
    auto app = makeObject<TestApp>();
    auto failing = makeObject<TestSink>();
    auto fine = makeObject<TestSink>();
    // The failing sink is advised first, so its exception is thrown before the other's turn. fire
    // must keep the exception in and leave that sink out of its count.
    failing->onChanged = [](int32_t) { throw AutomationError(status::kFail); };
    adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(failing.get()));
    adviseOn(*app, test::kServerEvents, static_cast<Dispatch*>(fine.get()));
    EXPECT_EQ(app->events().fire(test::kChanged, {4}), 1);
    EXPECT_EQ(fine->received, std::vector<int32_t>{4});
}

}  // namespace
}  // namespace qv::automation

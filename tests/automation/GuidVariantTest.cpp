/*
 * Checks the plain values that the automation layer passes around: the text form of Guid, the
 * typed access and object references of Variant, and the texts behind AutomationError. The tests
 * are independent and need no server or registry. Their common theme is strictness: malformed ids
 * give no value, and reading a Variant as the wrong type throws instead of converting.
 */
#include <gtest/gtest.h>

#include "automation/AutomationError.h"
#include "automation/Guid.h"
#include "automation/TestServer.h"
#include "automation/Variant.h"

namespace qv::automation {
namespace {

TEST(Guid, ParsesAndPrintsTheBracedForm) {
    // Lower case is accepted on input, while toString prints upper case.
    auto g = Guid::parse("{b8cc7991-e03e-11d1-be05-00a0c9204fdc}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0xB8CC7991u);
    EXPECT_EQ(g->data2, 0xE03E);
    EXPECT_EQ(g->data3, 0x11D1);
    // The last two groups fill data4 byte by byte as written, so be05 starts it and the final dc
    // is data4[7].
    EXPECT_EQ(g->data4[0], 0xBE);
    EXPECT_EQ(g->data4[7], 0xDC);
    EXPECT_EQ(g->toString(), "{B8CC7991-E03E-11D1-BE05-00A0C9204FDC}");
    EXPECT_EQ(Guid::parse(g->toString()), g);
    EXPECT_FALSE(g->isNull());
    EXPECT_TRUE(Guid{}.isNull());
}

TEST(Guid, RefusesAnythingButTheExactForm) {
    // The texts with the misplaced dash and the non-hex digit have the full 38 characters, so a
    // length check alone would let them pass. The one with text after it begins with a complete
    // id, so parsing must not stop at the closing brace.
    for (const char* bad : {
             "",
             "B8CC7991-E03E-11D1-BE05-00A0C9204FDC",      // no braces
             "{B8CC7991-E03E-11D1-BE05-00A0C9204FDC",     // no closing brace
             "{B8CC7991-E03E-11D1-BE05-00A0C9204FDC}!x",  // text after it
             "{B8CC7991E03E-11D1-BE05-00A0C9204FDC0}",    // dash misplaced
             "{B8CC7991-E03E-11D1-BE05-00A0C9204FDG}",    // not hex
             "{B8CC7991-E03E-11D1-BE05-00A0C9204FD}",     // short
         }) {
        EXPECT_FALSE(Guid::parse(bad)) << bad;
    }
}

TEST(Variant, TypedAccessIsChecked) {
    EXPECT_EQ(Variant(42).asLong(), 42);
    EXPECT_EQ(Variant(-7).type(), Variant::Type::Long);
    EXPECT_TRUE(Variant(true).asBool());
    // A pointer converts to bool more readily than to std::string in C++ overload resolution, so
    // this also shows that literals are not taken for Booleans.
    EXPECT_EQ(Variant("abc").asString(), "abc");
    EXPECT_EQ(Variant(std::string("x")).type(), Variant::Type::String);
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_FALSE(Variant().asObject());  // no object is not an error

    struct Case {
        Variant value;
        int access;  // 0 long, 1 bool, 2 string, 3 object
    };
    // Nothing is converted, even where it looks possible: "12" is not a long and 1 is not a bool.
    // An empty Variant read as an object is absent, since that yields null.
    const Case mismatches[] = {{Variant("12"), 0}, {Variant(true), 0}, {Variant(), 0},
                               {Variant(1), 1},    {Variant("x"), 1},  {Variant(5), 2},
                               {Variant(), 2},     {Variant(3), 3},    {Variant("o"), 3}};
    for (const auto& c : mismatches) {
        try {
            switch (c.access) {
                case 0:
                    (void)c.value.asLong();
                    break;
                case 1:
                    (void)c.value.asBool();
                    break;
                case 2:
                    (void)c.value.asString();
                    break;
                default:
                    (void)c.value.asObject();
            }
            // Reached only if the accessor returned. The failure is recorded and the loop goes on,
            // so one run shows every wrong pair.
            ADD_FAILURE() << "no error for access " << c.access << " of "
                          << typeName(c.value.type());
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.scode(), status::kTypeMismatch);
            EXPECT_NE(e.description().find("expected"), std::string::npos);
        }
    }
}

TEST(Variant, ObjectReferencesAreCounted) {
    auto child = makeObject<test::Child>("c");
    {
        Variant v{Ptr<Dispatch>(child)};
        EXPECT_EQ(child->refCount(), 2u);
        Variant copy = v;
        EXPECT_EQ(child->refCount(), 3u);
        EXPECT_EQ(copy, v);
        // A move hands the reference over, so the count stays at 3: child, v and moved.
        Variant moved = std::move(copy);
        EXPECT_EQ(child->refCount(), 3u);
        EXPECT_EQ(moved.asObject().get(), static_cast<Dispatch*>(child.get()));
    }
    EXPECT_EQ(child->refCount(), 1u);
}

TEST(AutomationError, StatusFieldsAndTexts) {
    EXPECT_EQ(facilityOf(status::kRpcServerUnavailable), status::kFacilitySystemError);
    EXPECT_EQ(codeOf(status::kRpcServerUnavailable), status::kRpcServerUnavailableCode);
    EXPECT_EQ(statusText(status::kRpcServerUnavailable),
              "The remote procedure call server is unavailable.");
    // The bare system error number reads the same.
    EXPECT_EQ(statusText(status::kRpcServerUnavailableCode),
              statusText(status::kRpcServerUnavailable));
    // An unlisted status is printed as eight hex digits, padded with zeros.
    EXPECT_EQ(statusText(0x12345), "Unknown error 0x00012345.");
    AutomationError e(status::kRpcServerUnavailable);
    EXPECT_EQ(e.description(), statusText(status::kRpcServerUnavailable));
    EXPECT_STREQ(e.what(), e.description().c_str());
}

}  // namespace
}  // namespace qv::automation

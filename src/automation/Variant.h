#pragma once
// An automation value: empty, 32-bit integer, Boolean, 8-bit text or an object reference.
// Typed access is checked: asking a text for an integer raises a type-mismatch
// AutomationError instead of reading something else.

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Ptr.h"

namespace qv::automation {

class Dispatch;

class Variant {
  public:
    enum class Type { Empty, Long, Bool, String, Object };

    Variant();
    Variant(int32_t value);
    Variant(bool value);
    Variant(std::string value);
    Variant(std::string_view value);
    Variant(const char* value);
    Variant(Ptr<Dispatch> object);
    Variant(Dispatch* object);  // adds a reference of its own
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    Type type() const { return type_; }
    bool isEmpty() const { return type_ == Type::Empty; }

    int32_t asLong() const;
    bool asBool() const;
    const std::string& asString() const;
    // An empty value and a null reference both give "no object".
    Ptr<Dispatch> asObject() const;

    // Same type and value; objects compare by identity.
    friend bool operator==(const Variant& a, const Variant& b);

  private:
    [[noreturn]] void mismatch(Type wanted) const;

    Type type_ = Type::Empty;
    int32_t number_ = 0;  // Long, and Bool as 0/1
    std::string text_;
    Ptr<Dispatch> object_;
};

const char* typeName(Variant::Type type);

}  // namespace qv::automation

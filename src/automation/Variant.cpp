/*
 * Implements a tagged value: type_ says which of number_, text_ and object_ counts, and the others
 * are ignored. Readers check the tag and go through mismatch() when it differs, without
 * converting.
 */
#include "automation/Variant.h"

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"

namespace qv::automation {

Variant::Variant() = default;
Variant::Variant(int32_t value) : type_(Type::Long), number_(value) {}
Variant::Variant(bool value) : type_(Type::Bool), number_(value ? 1 : 0) {}
Variant::Variant(std::string value) : type_(Type::String), text_(std::move(value)) {}
Variant::Variant(std::string_view value) : type_(Type::String), text_(value) {}
// Without this overload a string literal would become a Boolean, since pointer to bool beats a
// conversion to std::string. Null gives empty text.
Variant::Variant(const char* value) : type_(Type::String), text_(value ? value : "") {}
// A null reference still has type Object, so it is not isEmpty() and does not equal an empty
// value.
Variant::Variant(Ptr<Dispatch> object) : type_(Type::Object), object_(std::move(object)) {}
Variant::Variant(Dispatch* object) : type_(Type::Object), object_(object) {}
Variant::Variant(const Variant& other) = default;
// The source is left Empty, so its moved-out text and object are no longer looked at.
Variant::Variant(Variant&& other) noexcept
    : type_(std::exchange(other.type_, Type::Empty)),
      number_(other.number_),
      text_(std::move(other.text_)),
      object_(std::move(other.object_)) {}
Variant& Variant::operator=(const Variant& other) = default;
Variant& Variant::operator=(Variant&& other) noexcept {
    type_ = std::exchange(other.type_, Type::Empty);
    number_ = other.number_;
    text_ = std::move(other.text_);
    object_ = std::move(other.object_);
    return *this;
}
Variant::~Variant() = default;

// Asking a text for an integer gives: Type mismatch: integer expected, text found.
void Variant::mismatch(Type wanted) const {
    throw AutomationError(status::kTypeMismatch, std::string("Type mismatch: ") + typeName(wanted) +
                                                     " expected, " + typeName(type_) + " found.");
}

int32_t Variant::asLong() const {
    if (type_ != Type::Long) {
        mismatch(Type::Long);
    }
    return number_;
}

bool Variant::asBool() const {
    if (type_ != Type::Bool) {
        mismatch(Type::Bool);
    }
    return number_ != 0;
}

// The reference points into this value and is good only while the value lives unchanged.
const std::string& Variant::asString() const {
    if (type_ != Type::String) {
        mismatch(Type::String);
    }
    return text_;
}

Ptr<Dispatch> Variant::asObject() const {
    if (type_ == Type::Empty) {
        return {};
    }
    if (type_ != Type::Object) {
        mismatch(Type::Object);
    }
    return object_;
}

bool operator==(const Variant& a, const Variant& b) {
    // Long 1 and Boolean true both store 1 in number_, so the types are compared first to keep
    // them unequal.
    if (a.type_ != b.type_) {
        return false;
    }
    switch (a.type_) {
        case Variant::Type::Empty:
            return true;
        case Variant::Type::Long:
        case Variant::Type::Bool:
            return a.number_ == b.number_;
        case Variant::Type::String:
            return a.text_ == b.text_;
        case Variant::Type::Object:
            return a.object_.get() == b.object_.get();
    }
    return false;
}

const char* typeName(Variant::Type type) {
    switch (type) {
        case Variant::Type::Empty:
            return "empty";
        case Variant::Type::Long:
            return "integer";
        case Variant::Type::Bool:
            return "Boolean";
        case Variant::Type::String:
            return "text";
        case Variant::Type::Object:
            return "object";
    }
    return "?";
}

}  // namespace qv::automation

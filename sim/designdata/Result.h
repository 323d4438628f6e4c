#pragma once
// Results of the design data readers, writers and editors: a value, or the text of what went
// wrong. Nothing here throws; a caller checks ok() before it takes the value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv::designdata {

// The text of a failure, as the user is to read it.
struct Error {
    std::string message;
};

// "<file>:<line>: <text>", or "<file>: <text>" when the line is not known (0).
Error errorAt(std::string_view file, int line, std::string_view text);

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() { return *value_; }
    const T& value() const { return *value_; }

    // Empty when ok().
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : ok_(false), error_(std::move(error.message)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

  private:
    bool ok_ = true;
    std::string error_;
};

}  // namespace qv::designdata

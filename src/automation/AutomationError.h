#pragma once
// The failure of an automation call: the status code (`scode`, a 32-bit status with severity,
// facility and code fields) and a description. It is the one exception of the program: it
// travels from a failing call to the place that says it catches it.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qv::automation {

namespace status {
// Severity bit set: a failure.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002);
inline constexpr int32_t kPointer = static_cast<int32_t>(0x80004003);
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kMemberNotFound = static_cast<int32_t>(0x80020003);
inline constexpr int32_t kTypeMismatch = static_cast<int32_t>(0x80020005);
inline constexpr int32_t kException = static_cast<int32_t>(0x80020009);
inline constexpr int32_t kBadParamCount = static_cast<int32_t>(0x8002000E);
inline constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154);
inline constexpr int32_t kServerExecFailure = static_cast<int32_t>(0x80080005);
inline constexpr int32_t kUnavailable = static_cast<int32_t>(0x800401E3);
inline constexpr int32_t kCannotConnect = static_cast<int32_t>(0x80040202);
inline constexpr int32_t kNoConnection = static_cast<int32_t>(0x80040200);
// "The remote procedure call server is unavailable": the peer process has gone. The system
// error number 0x6BA in the facility of system errors.
inline constexpr int32_t kRpcServerUnavailableCode = 0x6BA;
inline constexpr int32_t kRpcServerUnavailable = static_cast<int32_t>(0x800706BA);

inline constexpr int32_t kFacilitySystemError = 7;
inline constexpr int32_t kFacilityWindows = 8;
}  // namespace status

// Bits 16 to 28 of a status.
constexpr int32_t facilityOf(int32_t scode) {
    return static_cast<int32_t>((static_cast<uint32_t>(scode) >> 16) & 0x1FFF);
}

// The low 16 bits of a status.
constexpr int32_t codeOf(int32_t scode) {
    return static_cast<int32_t>(static_cast<uint32_t>(scode) & 0xFFFF);
}

// The system's text for a status, or for a bare system error number ("0x6BA"); a generic
// text naming the number for one it does not know.
std::string statusText(int32_t scode);

class AutomationError : public std::runtime_error {
  public:
    AutomationError(int32_t scode, std::string description);
    // With the system's text for the status as description.
    explicit AutomationError(int32_t scode);

    int32_t scode() const { return scode_; }
    const std::string& description() const { return description_; }

  private:
    int32_t scode_;
    std::string description_;
};

}  // namespace qv::automation

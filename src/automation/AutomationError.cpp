/*
 * Turns a status code into readable text and carries both in an exception. The text comes from a
 * fixed table, then from the table again with a plain system error number widened to a status, and
 * last from the number itself, so there is always some message.
 */
#include "automation/AutomationError.h"

#include <cstdio>

namespace qv::automation {
namespace {

struct KnownStatus {
    int32_t scode;
    const char* text;
};

constexpr KnownStatus kKnown[] = {
    {status::kOk, "The operation completed successfully."},
    {status::kFail, "Unspecified error."},
    {status::kNoInterface, "No such interface supported."},
    {status::kPointer, "Invalid pointer."},
    {status::kInvalidArgument, "The parameter is incorrect."},
    {status::kMemberNotFound, "Member not found."},
    {status::kTypeMismatch, "Type mismatch."},
    {status::kException, "Exception occurred."},
    {status::kBadParamCount, "Invalid number of parameters."},
    {status::kClassNotRegistered, "Class not registered."},
    {status::kServerExecFailure, "Server execution failed."},
    {status::kUnavailable, "Operation unavailable."},
    {status::kCannotConnect, "The sink does not support the event interface."},
    {status::kNoConnection, "No such connection."},
    {status::kRpcServerUnavailable, "The remote procedure call server is unavailable."},
};

}  // namespace

std::string statusText(int32_t scode) {
    for (const auto& k : kKnown) {
        if (k.scode == scode) {
            return k.text;
        }
    }
    // A bare system error number reads as its system-error status.
    if (scode > 0 && scode <= 0xFFFF) {
        // Sets the high half to 0x8007 and keeps the number in the low half: 87 (0x57) becomes
        // 0x80070057.
        int32_t asStatus = static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(scode));
        for (const auto& k : kKnown) {
            if (k.scode == asStatus) {
                return k.text;
            }
        }
    }
    char buf[48];
    // Prints the code as it was passed in, not the widened form: an unlisted 5 reads "Unknown
    // error 0x00000005.", which is 25 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "Unknown error 0x%08X.", static_cast<unsigned>(scode));
    return buf;
}

// The base class is initialised first and copies the text, so moving it into the member afterwards
// leaves what() intact.
AutomationError::AutomationError(int32_t scode, std::string description)
    : std::runtime_error(description), scode_(scode), description_(std::move(description)) {}

AutomationError::AutomationError(int32_t scode) : AutomationError(scode, statusText(scode)) {}

}  // namespace qv::automation

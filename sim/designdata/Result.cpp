#include "designdata/Result.h"

namespace qv::designdata {

Error errorAt(std::string_view file, int line, std::string_view text) {
    std::string m(file);
    if (line > 0) {
        m += ':' + std::to_string(line);
    }
    m += ": ";
    m += text;
    return Error{std::move(m)};
}

}  // namespace qv::designdata

#pragma once
// The length units a design's numbers are written in.

namespace qv::designdata {

enum class Units { Mils, Millimetres };

}  // namespace qv::designdata

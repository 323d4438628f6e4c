#pragma once
// The comparison of two ASCII designs: the ECO that turns the old design into the new one, and
// the differences as the report names them (docs/formats.md, "deltaNet").

#include <string>
#include <string_view>
#include <vector>

#include "designdata/AsciiDesign.h"
#include "designdata/Eco.h"
#include "designdata/Result.h"

namespace qv::deltanet {

// The classes of change of "-a", each a bit.
enum ChangeClass : unsigned {
    kClassPcb = 1,   // gate and pin swaps (without it a swap is the connections it changes)
    kClassPart = 2,  // components added, removed, renamed, changed; their attributes
    kClassNet = 4,   // nets added, removed, renamed
    kClassPin = 8,   // pins connected to and disconnected from nets
    kAllClasses = 15,
};

struct CompareOptions {
    std::string unusedNet;          // "-u": the new design's unconnected pins go on this net
    bool partChanges = false;       // "-r" with "p": part type and decal changes
    bool attributeChanges = false;  // "-r" with "a": attribute changes
    unsigned classes = kAllClasses;  // "-a"
};

enum class Group { Components, Nets, Pins };

// One line of the difference report: what happened, and to what.
struct Difference {
    Group group = Group::Components;
    std::string what;  // "added", "removed", "renamed", "changed", "connected", ...
    std::string detail;
};

struct Comparison {
    designdata::Eco eco;  // empty when the designs do not differ in what is compared
    std::vector<Difference> differences;
    std::vector<std::string> warnings;
};

// Compares `newer` with `older`: both need their part types, parts and nets sections. A part
// type that both define, with other pin numbers in each, is an error (an ECO cannot change a
// part type). Every ECO made is applied to the old design with designdata::applyEco before it
// is handed out; with every class of change, the result is checked to be the new design in
// components, nets, and (with the options) part types, decals and attributes. A failure of
// that check is an error as well, its message beginning with kSelfCheckFailure.
inline constexpr std::string_view kSelfCheckFailure = "the ECO made";
designdata::Result<Comparison> compareDesigns(const designdata::AsciiDesign& newer,
                                              const designdata::AsciiDesign& older,
                                              const CompareOptions& options);

// The names of the two designs in the report: the tool ("-n", "-o") and the file.
struct ReportNames {
    std::string newTool;
    std::string newFile;
    std::string oldTool;
    std::string oldFile;
};

// The difference report's text.
std::string formatReport(const Comparison& comparison, const ReportNames& names);

}  // namespace qv::deltanet

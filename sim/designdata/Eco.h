#pragma once
// An ECO (engineering change order): the changes that turn one design into another, applied in
// order (docs/formats.md, "ECO file").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designdata/Result.h"

namespace qv::designdata {

enum class EcoKind {
    RenPart,     // <old> <new>
    ChgPart,     // <refdes> <part type>
    ChgDecal,    // <refdes> <decal>
    AddPart,     // <refdes> <part type> <decal>
    DelPart,     // <refdes>
    AddNet,      // <net>
    DelNet,      // <net>
    RenNet,      // <old> <new>
    Connect,     // <net> <refdes>.<pin>
    Disconnect,  // <net> <refdes>.<pin>
    SwapPin,     // <refdes>.<pin> <refdes>.<pin>
    SwapGate,    // <refdes> <gate> <gate>
    SetAttr,     // <refdes> <name> <value>
    DelAttr,     // <refdes> <name>
    Place,       // <refdes> <x> <y> TOP|BOTTOM <rotation>
    Unplace,     // <refdes>
};

struct EcoChange {
    EcoKind kind = EcoKind::AddNet;
    std::vector<std::string> operands;  // the words after the keyword, in the order above
    int line = 0;                       // where it was read from; 0 when made in code
};

struct Eco {
    std::optional<std::string> from;  // *FROM*: where the changes come from
    std::optional<std::string> to;    // *TO*: the design they apply to
    std::vector<EcoChange> changes;
};

// "RENPART" for EcoKind::RenPart, and back (nullopt for an unknown keyword).
std::string_view ecoKeyword(EcoKind kind);
std::optional<EcoKind> ecoKindOf(std::string_view keyword);

// The change as its line in the file: "SWAPPIN U1.1 U1.2".
std::string describeChange(const EcoChange& change);

// The form of the operands: their number, non-empty names, pins "<refdes>.<pin>", gate
// letters, the numbers and side of PLACE. The message says what is wrong, without a place.
Result<void> checkChangeForm(const EcoChange& change);

// The line of changes[index] in its file: the line it was read from, or else the line that
// writeEco gives it.
int ecoLineOf(const Eco& eco, size_t index);

}  // namespace qv::designdata

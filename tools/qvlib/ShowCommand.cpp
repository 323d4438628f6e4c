// qvlib show FILE.pt3 KEY: a stored part type, one field a line. The form is documented in
// docs/qvlib.md and kept stable for scripts.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "libdb/ItemStore.h"
#include "libtext/PartTypeRecord.h"
#include "libtext/RecordEncoding.h"
#include "libtext/Units.h"
#include "platform/Files.h"
#include "sectionfile/LibFile.h"

namespace qv::tools {
namespace {

// A text as one line: control bytes are written as \xHH.
std::string text(std::string_view s) {
    std::string out;
    for (char ch : s) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for less
        // than 0x20. As unsigned it is copied unchanged, so UTF-8 text stays readable. A tab
        // becomes the four characters \x09; a backslash in the text is not escaped.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

template <std::size_t N>
std::string text(const std::array<char, N>& field) {
    // A name that fills all N bytes has no closing NUL, so the search for one stops at N.
    return text(std::string_view(field.data(), ::strnlen(field.data(), N)));
}

void printRecord(const libtext::PartTypeRecord& r, std::ostream& out) {
    out << "name: " << text(r.name) << '\n';
    // A zero units letter gives an empty value instead of a NUL byte in the output.
    out << "units: " << (r.units ? std::string(1, r.units) : std::string()) << '\n';
    out << "logic-family: " << text(r.logicFamily) << '\n';
    out << "header-field-9: " << static_cast<int>(r.headerField9) << '\n';
    out << "header-field-10: " << r.headerField10 << '\n';
    out << "at-text: " << text(r.atLineText) << '\n';
    out << "decals: " << static_cast<int>(r.decalCount) << '\n';
    for (int d = 0; d < r.decalCount; ++d) {
        out << "decal: " << text(r.decalNames[d]) << '\n';
    }
    out << "attributes: " << r.attributeCount << '\n';
    const char* area = reinterpret_cast<const char*>(r.attributes.data());
    std::size_t at = 0;
    // The area holds NUL-terminated entries, each a name and a value separated by byte 0x01. For
    // "AB", 0x01, "12" the entry size is 5, the separator is at 2, and the next entry starts 6
    // bytes on. The walk ends at the attribute count or at the end of the area, whichever comes
    // first, and an entry without a separator is printed as a name with an empty value.
    for (int a = 0; a < r.attributeCount && at < r.attributes.size(); ++a) {
        std::string_view entry(area + at, ::strnlen(area + at, r.attributes.size() - at));
        at += entry.size() + 1;
        std::size_t sep = entry.find('\x01');
        std::string_view name = entry.substr(0, sep);
        std::string_view value = sep == std::string_view::npos ? "" : entry.substr(sep + 1);
        out << "attribute: " << text(name) << '\t' << text(value) << '\n';
    }
    // Lengths in the item's own unit.
    int savedMode = libtext::getUnitMode();
    // formatDimension is given no unit, so it depends on the mode set here. The mode outlives this
    // call, which is why the earlier one is put back after the signal pins; a dimension printed
    // after that would come out in the caller's unit.
    libtext::setUnitFromLetter(r.units);
    out << "gates: " << r.gateCount << '\n';
    // Runs on through all gates, because the pins of the record lie in one sequence in gate order.
    // If gate 0 has 3 pins, it takes entries 0 to 2 and gate 1 starts at entry 3.
    int pin = 0;
    for (int g = 0; g < r.gateCount; ++g) {
        const libtext::GateEntry& gate = r.gates[g];
        out << "gate: " << g << " pins=" << gate.pinCount
            << " swap=" << static_cast<int>(gate.swapType) << " names=";
        for (int n = 0; n < gate.nameCount; ++n) {
            // Decal names of a gate are joined by colons, with none in front of the first.
            out << (n ? ":" : "") << text(r.gateDecalNames[g][n]);
        }
        out << '\n';
        for (int p = 0; p < gate.pinCount; ++p, ++pin) {
            const libtext::PinEntry& e = r.pins[pin];
            // A zero pin type leaves its place between the dots empty, so the number of fields
            // stays the same: pin 5 with swap 1, no type and name A in gate 0 prints "0 5.1..A".
            out << "pin: " << g << ' ' << e.pinNumber << '.' << static_cast<int>(e.pinSwap) << '.'
                << (e.pinType ? std::string(1, e.pinType) : std::string()) << '.'
                << text(r.pinName(e)) << '\n';
        }
    }
    out << "signal-pins: " << r.signalPinCount << '\n';
    for (int s = 0; s < r.signalPinCount; ++s) {
        const libtext::SignalPinEntry& e = r.signalPins[s];
        out << "signal-pin: " << e.pinNumber << ' ' << libtext::formatDimension(e.dimension) << ' '
            << text(e.signalName) << '\n';
    }
    libtext::setUnitMode(savedMode);
    out << "alpha-pins: " << r.alphaPinCount << '\n';
    for (int a = 0; a < r.alphaPinCount; ++a) {
        out << "alpha-pin: " << text(r.alphaPinNames[a]) << '\n';
    }
}

// Returns kExitCannot when the file cannot be used or the key is malformed, and kExitProblem when
// the file opened but the key is not found or its body cannot be read or decoded. Once the header
// is accepted, each outcome only sets the result, so that the single close at the end is reached.
int show(const std::string& path, const std::string& key, CommandIo& io) {
    if (std::string why = platform::readProblem(path); !why.empty()) {
        io.err << "qvlib: " << path << ": " << why << "\n";
        return kExitCannot;
    }
    if (!platform::fileExists(path)) {
        io.err << "qvlib: " << path << ": not a file\n";
        return kExitCannot;
    }
    sectionfile::LibFileInit();
    int readOnly = 1;
    // Stays -1 until there is a handle, which tells the failure branch below whether there is one
    // to close.
    int h = -1;
    sectionfile::LibFileResult rc = sectionfile::LibFileOpen(path, 1, 0, nullptr, readOnly, h);
    sectionfile::LibFileHeader header;
    if (rc == sectionfile::LF_OK) {
        rc = sectionfile::LibFileReadHeader(h, header);
    }
    // The version is looked at only when rc is LF_OK; before that the header has not been filled.
    if (rc != sectionfile::LF_OK || header.version != sectionfile::kLibFileVersion) {
        io.err << "qvlib: " << path << ": not a library section file we can read ("
               << (rc != sectionfile::LF_OK
                       ? sectionfile::LibFileResultText(rc)
                       : "its version is not " + std::to_string(sectionfile::kLibFileVersion))
               << ")\n";
        if (h != -1) {
            sectionfile::LibFileClose(h);
        }
        return kExitCannot;
    }
    // Serves as question and answer: setKey puts in the key to look for, and after LibFileFind the
    // flags, length and key are read from the same entry.
    sectionfile::LibFileEntry entry;
    int result = kExitOk;
    if (!entry.setKey(key)) {
        io.err << "qvlib: " << key << ": not a key (1 to 40 characters)\n";
        result = kExitCannot;
    } else if ((rc = sectionfile::LibFileFind(h, entry)) != sectionfile::LF_OK) {
        io.err << "qvlib: " << key << ": " << sectionfile::LibFileResultText(rc) << " in " << path
               << '\n';
        result = kExitProblem;
    } else if (entry.flags & libdb::kItemIsAlias) {
        // An alias is the prefix in front of its item's name (without its backslash).
        std::string alias(entry.keyView());
        // byte63 is the length of the prefix. With 2 and the alias "AB74X", the prefix is "AB" and
        // the item "\74X". The limit to the alias length matters because substr throws when its
        // start lies past the end.
        std::size_t prefix = std::min<std::size_t>(entry.byte63, alias.size());
        io.out << "key: " << text(alias) << '\n';
        io.out << "alias-of: \\" << text(alias.substr(prefix)) << '\n';
        io.out << "prefix: " << text(alias.substr(0, prefix)) << '\n';
        io.out << "body: none (an alias entry has no body)\n";
    } else {
        // A negative length from the file would turn into a huge size here, so it counts as 0.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(entry.dataLength, 0)));
        rc = sectionfile::LibFileReadData(h, entry, 0, entry.dataLength, bytes.data());
        auto record = std::make_unique<libtext::PartTypeRecord>();
        // Nothing goes to io.out until the body is both read and decoded, so a failure leaves no
        // partial listing for a script to pick up.
        if (rc != sectionfile::LF_OK) {
            io.err << "qvlib: " << key << ": body cannot be read ("
                   << sectionfile::LibFileResultText(rc) << ")\n";
            result = kExitProblem;
        } else if (libtext::decode(bytes, *record) != 0) {
            io.err << "qvlib: " << key << ": the body is not a part type record\n";
            result = kExitProblem;
        } else {
            io.out << "key: " << text(entry.keyView()) << '\n';
            char flags[8];
            std::snprintf(flags, sizeof flags, "0x%02X", entry.flags);
            io.out << "flags: " << flags << '\n';
            io.out << "size: " << entry.dataLength << '\n';
            printRecord(*record, io.out);
        }
    }
    sectionfile::LibFileClose(h);
    return result;
}

}  // namespace

// qvlib show FILE.pt3 KEY
void addShowCommand(CLI::App& app, CommandRun& run) {
    // Parsing fills these strings after this function has returned. The options hold references to
    // them and the callback holds shared pointers, which keep them alive until the command has
    // run.
    auto path = std::make_shared<std::string>();
    auto key = std::make_shared<std::string>();
    CLI::App* sub =
        app.add_subcommand("show", "Print the part type stored under KEY, one field a line");
    sub->add_option("FILE", *path, "part types section file (.pt3)")->required();
    sub->add_option("KEY", *key, "the item's key, exactly as stored")->required();
    // Only stores the work; main runs it once parsing has succeeded. run is captured by reference
    // and so must outlive the parse.
    sub->callback(
        [path, key, &run] { run = [path, key](CommandIo& io) { return show(*path, *key, io); }; });
}

}  // namespace qv::tools

#pragma once
// The cross reference between schematic and layout names, read from the ".PXR" file that the
// netlister writes beside the design. Two tables:
//  - layoutMap: (schematic type, layout name) to the schematic objects it stands for: a layout
//    component to its symbol instances, a layout net to one item per sheet on which it has
//    pins, a layout pin to the pin of one instance;
//  - schematicMap: a schematic name (instance identifier, schematic pin "instance.pin" or
//    schematic net; one namespace) to its layout name.
//
// The file, line by line:
//   Net_Cross_Reference          a Net section: "layout-net schematic-net" per line
//   ...
//   End_Net_Cross_Reference
//   Pin_Cross_Reference          a Pin section: nested levels, one per line holding "(",
//   ( U1                           closed by a line holding ")" and no "(":
//    ( x "$1I12"                   component, then each of its instances,
//     ( 1 GND )                    then "pin net" for each pin of the instance
//    )
//   )
//   End_Pin_Cross_Reference
// Only the first two words of a line count (see CrossWords.h); empty lines are skipped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "crossprobe/Arena.h"
#include "crossprobe/CrossWords.h"
#include "crossprobe/LayoutMap.h"
#include "crossprobe/NameMap.h"
#include "crossprobe/SelectionList.h"

namespace qv::crossprobe {

class CrossTable {
  public:
    CrossTable();
    virtual ~CrossTable();
    CrossTable(const CrossTable&) = delete;
    CrossTable& operator=(const CrossTable&) = delete;

    // Replaces the tables with what the file says. False when the file cannot be opened or
    // read (the tables are then empty); true otherwise, also for an empty file.
    bool load(const std::string& fileName);

    // Empties both tables.
    void clear();

    // The number of layoutMap entries: nonzero means loaded.
    size_t isLoaded() const { return layoutMap.size(); }

    // The schematic objects of a layout object, or null when the table does not know it.
    // Valid until the next load or clear.
    const SelectionList* lookup(std::string_view layoutName, int32_t schematicType) const;

    // The layout name of a schematic name, compared case-sensitively. The type is not used:
    // instances, pins and nets share one namespace.
    std::optional<std::string> reverseLookup(std::string_view schematicName,
                                             int32_t schematicType = 0) const;

    // The sheets of a schematic net's layout net, in list order; empty when the net is unknown.
    std::vector<int32_t> netSheets(std::string_view schematicNet) const;

    // Every layoutMap entry, in no particular order: f(type, layout name, list). The name is a
    // view valid until the next load or clear.
    template <class F>
    void forEachLayoutEntry(F&& f) const {
        layoutMap.forEach(f);
    }

    // Every schematicMap entry, in no particular order: f(schematic name, layout name).
    template <class F>
    void forEachSchematicEntry(F&& f) const {
        schematicMap.forEach(f);
    }

    uint32_t layoutBucketCount() const { return layoutMap.bucketCount(); }

  private:
    class LineReader;
    // A level of the Pin section that is open while its children are read.
    struct PinLevel {
        int depth;
        std::string_view first;  // the words of its opening line, in the file's text
        std::string_view second;
    };

    class NetIndex;
    class BlockPins;

    bool readNetSection(LineReader& in);
    bool readPinSection(LineReader& in);
    bool readPinLines(LineReader& in);
    void readPinLevel(LineReader& in, std::string_view line, std::vector<PinLevel>& open);
    void handlePinWords(int depth, const Words& words, std::string_view parent);
    void addNetEntries();
    bool addInstanceOnce(SelectionList& component, std::string_view instance);
    void markNetSheet(SelectionList& sheets, int32_t sheet);
    void clearLoadIndexes();

    std::string currentComponent;  // the component whose Pin block is being read
    LayoutMap layoutMap;
    NameMap schematicMap;
    std::vector<std::string_view> sectionNets_;  // the Net section being read (in its text)

    // While a Pin section is read: its component's list; whether this block made the
    // component's entry and the component's name holds no "."; the pins the block listed so
    // far. Then a pin "component.pin" whose pin holds no "." either can only come from this
    // block, and is new unless the block listed it already: the table need not be asked.
    SelectionList* currentList_ = nullptr;
    bool pinsOnlyHere_ = false;
    std::unique_ptr<BlockPins> blockPins_;
    std::string layoutPin_;     // storage for the name of the pin being read
    std::string schematicPin_;  // the same
    std::string_view lastParent_;  // the last pin's instance, and its sheet
    int32_t lastParentSheet_ = 0;
    // The layout nets by name, with the sheets their lists have, for the pins' look-ups.
    std::unique_ptr<NetIndex> nets_;

    // While loading: the instance names of each long component list and the sheets of each
    // long net list, so that a component with many instances or a net on many sheets does not
    // compare every new entry with all earlier ones. Short lists are simply walked.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The sets and the names they hold take their memory from loadMemory_, which each load
    // rewinds once they are gone; the names are views into the file's text or copies there.
    Arena loadMemory_;
    std::unordered_map<const SelectionList*,
                       std::pmr::unordered_set<std::string_view, NameHash, std::equal_to<>>>
        instanceIndex_;
    std::unordered_map<const SelectionList*, std::pmr::unordered_set<int32_t>> sheetIndex_;
};

}  // namespace qv::crossprobe

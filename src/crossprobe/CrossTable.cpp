#include "crossprobe/CrossTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/Files.h"

namespace qv::crossprobe {
namespace {

constexpr std::string_view kNetSection = "Net_Cross_Reference";
constexpr std::string_view kNetSectionEnd = "End_Net_Cross_Reference";
constexpr std::string_view kPinSection = "Pin_Cross_Reference";
constexpr std::string_view kPinSectionEnd = "End_Pin_Cross_Reference";

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

bool contains(std::string_view line, char c) {
    return line.find(c) != std::string_view::npos;
}

// Lists at least this long are looked up through an index while loading.
constexpr size_t kIndexFrom = 16;

void joinPin(std::string& into, std::string_view owner, std::string_view pin) {
    into.assign(owner).append(1, '.').append(pin);
}

// The whole file into `text`, read at its size where it has one.
bool readWholeFile(const std::string& fileName, std::string& text) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) {
        return platform::readFile(fileName, text);
    }
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), size);
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        return false;
    }
    if (in.eof()) {
        return true;  // shorter than it was: what there is
    }
    // Longer than it was: the rest too.
    char buffer[65536];
    in.clear();
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    return !in.bad();
}

// Sheets 0 to 31 of a list as bits.
constexpr int32_t kSheetBits = 32;

uint32_t sheetBit(int32_t sheet) {
    return sheet >= 0 && sheet < kSheetBits ? uint32_t{1} << sheet : 0;
}

}  // namespace

// The pins one component block has listed: walked while few, hashed once many.
class CrossTable::BlockPins {
  public:
    void clear() {
        few_.clear();
        if (!many_.empty()) {
            many_ = {};
        }
    }
    // True when the pin was not listed yet (it is now).
    bool insert(std::string_view pin) {
        if (many_.empty()) {
            for (std::string_view p : few_) {
                if (p == pin) {
                    return false;
                }
            }
            few_.push_back(pin);
            if (few_.size() > kWalkUpTo) {
                many_.insert(few_.begin(), few_.end());
            }
            return true;
        }
        return many_.insert(pin).second;
    }

  private:
    static constexpr size_t kWalkUpTo = 32;
    std::vector<std::string_view> few_;
    std::unordered_set<std::string_view> many_;
};

// The layout nets that have items, found by name without the table: small and dense, so that
// the look-up of every pin's net stays in the processor's caches. Each keeps the sheets 0 to
// 31 its list has items for, so that a pin on a sheet the net has already changes nothing and
// needs no visit to the list; and the first few new sheets wait here, in the order met, to be
// marked in the lists at the end of the section, one net after the other.
class CrossTable::NetIndex {
  public:
    static constexpr uint8_t kWaiting = 4;
    struct Net {
        uint32_t hash;
        uint32_t sheets;  // bit s: the list has an item of sheet s, or sheet s waits
        uint32_t nameOffset;  // in names_
        uint16_t nameSize;
        uint8_t waiting;                   // how many sheets wait
        uint8_t waitingSheets[kWaiting];   // in the order met
        SelectionList* list;
    };

    // Marks the sheets that wait in the net's list, in the order they were met.
    static void markWaiting(Net& n, CrossTable& table) {
        for (uint8_t i = 0; i < n.waiting; ++i) {
            table.markNetSheet(*n.list, n.waitingSheets[i]);
        }
        n.waiting = 0;
    }
    void markAllWaiting(CrossTable& table) {
        for (Net& n : nets_) {
            markWaiting(n, table);
        }
    }

    // Forgets every net; the storage stays.
    void clear() {
        nets_.clear();
        names_.clear();
        slots_.assign(16, 0);
        bits_ = 4;
    }

    // The net's list has been made afresh: it holds items of none of the sheets 0 to 31.
    void put(std::string_view name, SelectionList* list) {
        if (name.size() > UINT16_MAX) {
            return;  // looked up through the table instead
        }
        if (Net* n = find(name)) {
            n->list = list;
            n->sheets = 0;
            n->waiting = 0;
            return;
        }
        if ((nets_.size() + 1) * 2 > slots_.size()) {
            ++bits_;
            slots_.assign(size_t{1} << bits_, 0);
            for (uint32_t i = 0; i < nets_.size(); ++i) {
                place(i);
            }
        }
        nets_.push_back(Net{LayoutMap::hashKey(kSchematicNet, name), 0,
                            static_cast<uint32_t>(names_.size()),
                            static_cast<uint16_t>(name.size()), 0, {}, list});
        names_.append(name);
        place(static_cast<uint32_t>(nets_.size() - 1));
    }

    Net* find(std::string_view name) {
        const uint32_t hash = LayoutMap::hashKey(kSchematicNet, name);
        const size_t mask = slots_.size() - 1;
        for (size_t s = home(hash); slots_[s] != 0; s = (s + 1) & mask) {
            Net& n = nets_[slots_[s] - 1];
            if (n.hash == hash &&
                std::string_view(names_).substr(n.nameOffset, n.nameSize) == name) {
                return &n;
            }
        }
        return nullptr;
    }

  private:
    void place(uint32_t i) {
        const size_t mask = slots_.size() - 1;
        size_t s = home(nets_[i].hash);
        while (slots_[s] != 0) {
            s = (s + 1) & mask;
        }
        slots_[s] = i + 1;
    }

    // The key's hash is a plain polynomial, whose low bits follow the last bytes alone: the
    // slot comes from the top bits of its product with a large odd number.
    size_t home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - bits_); }

    std::vector<Net> nets_;
    std::vector<uint32_t> slots_ = std::vector<uint32_t>(16, 0);  // net + 1; 0: empty. Half full
    std::string names_;                                           // at most.
    int bits_ = 4;
};

// The lines of the file's text, without their line breaks. A carriage return before the line
// feed belongs to the break, so files written with either convention read the same.
class CrossTable::LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        pos_ = end + 1;
        return true;
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

CrossTable::CrossTable() = default;
CrossTable::~CrossTable() = default;

void CrossTable::clearLoadIndexes() {
    instanceIndex_.clear();
    sheetIndex_.clear();
    loadMemory_.rewind();
}

void CrossTable::clear() {
    clearLoadIndexes();
    loadMemory_.release();
    layoutMap.release();
    schematicMap.release();
    sectionNets_.clear();
    currentComponent.clear();
    blockPins_.reset();
    nets_.reset();
}

bool CrossTable::load(const std::string& fileName) {
    // Emptied as by clear, but the memory of the last load is kept for this one.
    clearLoadIndexes();
    layoutMap.reset(LayoutMap::kBuckets);
    schematicMap.clear();
    sectionNets_.clear();
    currentComponent.clear();

    std::error_code ec;
    std::string text;
    if (std::filesystem::is_directory(fileName, ec) || !readWholeFile(fileName, text)) {
        return false;
    }
    if (!blockPins_) {
        blockPins_ = std::make_unique<BlockPins>();
        nets_ = std::make_unique<NetIndex>();
    }
    currentList_ = nullptr;
    pinsOnlyHere_ = false;
    nets_->clear();
    LineReader in(text);
    std::string_view line;
    while (in.next(line)) {
        if (line.empty()) {
            continue;
        }
        if (contains(line, kNetSection)) {
            readNetSection(in);
            addNetEntries();
        }
        if (contains(line, kPinSection)) {
            readPinSection(in);
        }
    }
    sectionNets_.clear();  // views into `text`
    currentComponent.clear();
    currentList_ = nullptr;
    blockPins_->clear();  // views into `text`
    nets_->clear();
    clearLoadIndexes();
    // Everything put into the tables' buckets now, so that look-ups only read.
    layoutMap.indexPending();
    schematicMap.index();
    return true;
}

bool CrossTable::readNetSection(LineReader& in) {
    sectionNets_.clear();
    std::string_view line;
    while (in.next(line)) {
        if (line.empty()) {
            continue;
        }
        if (contains(line, kNetSectionEnd)) {
            return true;
        }
        Words w = firstTwoWords(line);
        schematicMap.assignLater(w.second, w.first);
        sectionNets_.emplace_back(w.second);
    }
    return false;
}

// One list per layout net, holding its schematic net with no sheet yet. When several schematic
// nets name one layout net, the one on the last line naming it stays reachable from the layout
// side; walking the section's lines in file order makes that the same on every load.
void CrossTable::addNetEntries() {
    for (std::string_view schematicNet : sectionNets_) {
        const std::string* layoutNet = schematicMap.find(schematicNet);
        if (!layoutNet) {
            continue;
        }
        SelectionList& list = layoutMap.assign(kSchematicNet, *layoutNet);
        sheetIndex_.erase(&list);
        list.append(
            SelectionItem{kLayoutNet, kSchematicNet, std::string(schematicNet), {}, kNoSheet, 0});
        nets_->put(*layoutNet, &list);
    }
}

bool CrossTable::readPinSection(LineReader& in) {
    lastParent_ = {};
    const bool ended = readPinLines(in);
    nets_->markAllWaiting(*this);
    lastParent_ = {};
    return ended;
}

bool CrossTable::readPinLines(LineReader& in) {
    std::vector<PinLevel> open;  // shared by the components for its storage
    std::string_view line;
    while (in.next(line)) {
        if (line.empty()) {
            continue;
        }
        if (contains(line, kPinSectionEnd)) {
            return true;
        }
        // Only a line holding "(" opens a level; anything else between components is noise.
        if (contains(line, '(')) {
            readPinLevel(in, line, open);
        }
    }
    return false;
}

// Reads the level that `line` opens and everything nested in it. The nesting is kept on an
// explicit stack rather than the call stack, so that a file of unclosed levels cannot run the
// program out of stack.
void CrossTable::readPinLevel(LineReader& in, std::string_view line, std::vector<PinLevel>& open) {
    open.clear();

    // Handles each "(" of the line until a ")" ends it; a line without ")" stays open.
    auto enter = [&](std::string_view text, std::string_view parent, int depth) {
        Words w = firstTwoWords(text);
        for (char c : text) {
            if (c == ')') {
                return;
            }
            if (c == '(') {
                handlePinWords(depth, w, parent);
            }
        }
        open.push_back(PinLevel{depth, w.first, w.second});
    };

    enter(line, {}, 0);
    std::string_view next;
    while (!open.empty() && in.next(next)) {
        if (next.empty()) {
            continue;
        }
        if (contains(next, '(')) {
            const PinLevel& top = open.back();
            // A component's children are named by its first word, an instance's by its second.
            std::string_view parent = top.depth == 0 ? top.first : top.second;
            enter(next, parent, top.depth + 1);
        } else if (contains(next, ')')) {
            open.pop_back();
        }
    }
}

void CrossTable::handlePinWords(int depth, const Words& words, std::string_view parent) {
    if (depth == 0) {
        // A layout component: its instances follow.
        currentComponent.assign(words.first);
        auto [list, made] = layoutMap.insert(kSchematicComponent, words.first);
        list->clear();
        instanceIndex_.erase(list);
        currentList_ = list;
        pinsOnlyHere_ = made && words.first.find('.') == std::string_view::npos;
        blockPins_->clear();
        return;
    }
    if (depth == 1) {
        // An instance of the component `parent`.
        std::string_view instance = words.second;
        if (instance.empty()) {
            return;
        }
        SelectionList* list = currentList_ && parent == currentComponent
                                  ? currentList_
                                  : layoutMap.find(kSchematicComponent, parent);
        if (!list || !addInstanceOnce(*list, instance)) {
            return;
        }
        schematicMap.assignLater(instance, parent);
        return;
    }
    if (depth != 2) {
        return;  // deeper levels carry nothing
    }
    // A pin of the instance `parent`: first word the pin, second the layout net on it.
    std::string_view pin = words.first;
    std::string_view net = words.second;
    if (!parent.empty() && !net.empty()) {
        // The net has a pin on this sheet: give it an item for the sheet unless it has one.
        if (parent.data() != lastParent_.data() || parent.size() != lastParent_.size()) {
            lastParent_ = parent;  // the pins of one instance follow one another
            lastParentSheet_ = sheetOf(parent);
        }
        const int32_t sheet = lastParentSheet_;
        if (NetIndex::Net* n = nets_->find(net)) {
            const uint32_t bit = sheetBit(sheet);
            if (bit == 0) {
                NetIndex::markWaiting(*n, *this);
                markNetSheet(*n->list, sheet);
            } else if ((n->sheets & bit) == 0) {
                n->sheets |= bit;
                if (n->waiting == NetIndex::kWaiting) {
                    NetIndex::markWaiting(*n, *this);
                }
                n->waitingSheets[n->waiting++] = static_cast<uint8_t>(sheet);
            }
        } else if (net.size() > UINT16_MAX) {
            // A name too long for the index.
            if (SelectionList* sheets = layoutMap.find(kSchematicNet, net);
                sheets && !sheets->empty()) {
                markNetSheet(*sheets, sheet);
            }
        }
    }
    joinPin(layoutPin_, currentComponent, pin);
    SelectionList* list = nullptr;
    bool made = false;
    if (pinsOnlyHere_ && pin.find('.') == std::string_view::npos) {
        made = blockPins_->insert(pin);
        if (made) {
            list = &layoutMap.addNew(kSchematicPin, layoutPin_);
        }
    } else {
        std::tie(list, made) = layoutMap.insert(kSchematicPin, layoutPin_);
    }
    if (!made || parent.empty()) {
        return;  // the first instance listing a pin keeps it
    }
    joinPin(schematicPin_, parent, pin);
    schematicMap.assignLater(schematicPin_, layoutPin_);
    list->append(SelectionItem{kLayoutPin, kSchematicPin, schematicPin_, {}, sheetOf(parent), 0});
}

// Appends the instance to the component's list unless the list has it already; true when
// appended.
bool CrossTable::addInstanceOnce(SelectionList& component, std::string_view instance) {
    auto indexed = instanceIndex_.find(&component);
    if (indexed == instanceIndex_.end()) {
        if (component.find(kSchematicComponent, instance)) {
            return false;
        }
        if (component.size() + 1 >= kIndexFrom) {
            // Long enough to index: every item of the list is an instance of the component.
            auto& names = instanceIndex_.try_emplace(&component, &loadMemory_).first->second;
            for (const SelectionItem& item : component) {
                names.insert(loadMemory_.copy(item.name));  // the item's text moves with it
            }
            names.emplace(instance);
        }
    } else if (!indexed->second.emplace(instance).second) {
        return false;
    }
    component.append(SelectionItem{
        kLayoutComponent, kSchematicComponent, std::string(instance), {}, sheetOf(instance), 0});
    return true;
}

// A pin of the net lies on `sheet`: the first item of that sheet, or else the first item whose
// sheet is not known yet, takes it; without either, an item for the sheet is appended.
void CrossTable::markNetSheet(SelectionList& sheets, int32_t sheet) {
    std::pmr::unordered_set<int32_t>* known = nullptr;
    if (sheets.size() < kIndexFrom) {
        for (SelectionItem& item : sheets) {
            if (item.sheet == sheet || item.sheet == kNoSheet) {
                item.sheet = sheet;
                return;
            }
        }
    } else {
        // The sheets of the list are distinct, and an item of unknown sheet can only be its
        // last: it is the one item a load makes, or the one appended for a pin of sheet -1,
        // and nothing is appended while it is there. So the walk above comes down to this.
        auto [indexed, made] = sheetIndex_.try_emplace(&sheets, &loadMemory_);
        known = &indexed->second;
        if (made) {
            for (const SelectionItem& item : sheets) {
                known->insert(item.sheet);
            }
        }
        if (known->count(sheet)) {
            return;
        }
        SelectionItem& last = sheets[sheets.size() - 1];
        if (last.sheet == kNoSheet) {
            known->erase(kNoSheet);
            known->insert(sheet);
            last.sheet = sheet;
            return;
        }
    }
    std::string name = sheets.back().name;
    sheets.append(SelectionItem{kLayoutNet, kSchematicNet, std::move(name), {}, sheet, 0});
    if (known) {
        known->insert(sheet);
    }
}

const SelectionList* CrossTable::lookup(std::string_view layoutName, int32_t schematicType) const {
    return layoutMap.find(schematicType, layoutName);
}

std::optional<std::string> CrossTable::reverseLookup(std::string_view schematicName,
                                                     int32_t /*schematicType*/) const {
    const std::string* layoutName = schematicMap.find(schematicName);
    if (!layoutName) {
        return std::nullopt;
    }
    return *layoutName;
}

std::vector<int32_t> CrossTable::netSheets(std::string_view schematicNet) const {
    std::vector<int32_t> sheets;
    auto layoutNet = reverseLookup(schematicNet, kSchematicNet);
    if (!layoutNet) {
        return sheets;
    }
    if (const SelectionList* list = lookup(*layoutNet, kSchematicNet)) {
        for (const SelectionItem& item : *list) {
            sheets.push_back(item.sheet);
        }
    }
    return sheets;
}

}  // namespace qv::crossprobe

#include "crossprobe/CrossTable.h"

#include <algorithm>
#include <filesystem>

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

std::string joinPin(std::string_view owner, std::string_view pin) {
    std::string s;
    s.reserve(owner.size() + 1 + pin.size());
    s.append(owner).append(1, '.').append(pin);
    return s;
}

}  // namespace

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

void CrossTable::clearLoadIndexes() {
    instanceIndex_.clear();
    sheetIndex_.clear();
}

void CrossTable::clear() {
    clearLoadIndexes();
    layoutMap.release();
    schematicMap.release();
    sectionNets_.clear();
    currentComponent.clear();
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
    if (std::filesystem::is_directory(fileName, ec) || !platform::readFile(fileName, text)) {
        return false;
    }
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
    clearLoadIndexes();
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
        schematicMap.assign(w.second, w.first);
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
    }
}

bool CrossTable::readPinSection(LineReader& in) {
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
        instanceIndex_.erase(&layoutMap.assign(kSchematicComponent, words.first));
        return;
    }
    if (depth == 1) {
        // An instance of the component `parent`.
        std::string_view instance = words.second;
        if (instance.empty()) {
            return;
        }
        SelectionList* list = layoutMap.find(kSchematicComponent, parent);
        if (!list || !addInstanceOnce(*list, instance)) {
            return;
        }
        schematicMap.assign(instance, parent);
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
        if (SelectionList* sheets = layoutMap.find(kSchematicNet, net);
            sheets && !sheets->empty()) {
            markNetSheet(*sheets, sheetOf(parent));
        }
    }
    std::string layoutPin = joinPin(currentComponent, pin);
    auto [list, made] = layoutMap.insert(kSchematicPin, layoutPin);
    if (!made || parent.empty()) {
        return;  // the first instance listing a pin keeps it
    }
    std::string schematicPin = joinPin(parent, pin);
    schematicMap.assign(schematicPin, layoutPin);
    list->append(
        SelectionItem{kLayoutPin, kSchematicPin, std::move(schematicPin), {}, sheetOf(parent), 0});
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
            auto& names = instanceIndex_[&component];
            for (const SelectionItem& item : component) {
                names.insert(item.name);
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
    std::unordered_set<int32_t>* known = nullptr;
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
        auto [indexed, made] = sheetIndex_.try_emplace(&sheets);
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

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

void CrossTable::clear() {
    layoutMap.reset();
    schematicMap.clear();
    sectionNets_.clear();
    currentComponent.clear();
}

bool CrossTable::load(const std::string& fileName) {
    clear();
    layoutMap.reset(LayoutMap::kBuckets);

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
    sectionNets_.clear();
    currentComponent.clear();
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
    for (const std::string& schematicNet : sectionNets_) {
        const std::string* layoutNet = schematicMap.find(schematicNet);
        if (!layoutNet) {
            continue;
        }
        SelectionList& list = layoutMap.assign(kSchematicNet, *layoutNet);
        list.append(SelectionItem{kLayoutNet, kSchematicNet, schematicNet, {}, kNoSheet, 0});
    }
}

bool CrossTable::readPinSection(LineReader& in) {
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
            readPinLevel(in, line);
        }
    }
    return false;
}

// Reads the level that `line` opens and everything nested in it. The nesting is kept on an
// explicit stack rather than the call stack, so that a file of unclosed levels cannot run the
// program out of stack.
void CrossTable::readPinLevel(LineReader& in, std::string_view line) {
    struct Level {
        int depth;
        std::string first;
        std::string second;
    };
    std::vector<Level> open;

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
        // `parent` may point into the stack: it is not used past this point.
        open.push_back(Level{depth, std::string(w.first), std::string(w.second)});
    };

    enter(line, {}, 0);
    std::string_view next;
    while (!open.empty() && in.next(next)) {
        if (next.empty()) {
            continue;
        }
        if (contains(next, '(')) {
            const Level& top = open.back();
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
        layoutMap.assign(kSchematicComponent, words.first);
        return;
    }
    if (depth == 1) {
        // An instance of the component `parent`.
        std::string_view instance = words.second;
        if (instance.empty()) {
            return;
        }
        SelectionList* list = layoutMap.find(kSchematicComponent, parent);
        if (!list || list->find(kSchematicComponent, instance)) {
            return;
        }
        schematicMap.assign(instance, parent);
        list->append(SelectionItem{kLayoutComponent,
                                   kSchematicComponent,
                                   std::string(instance),
                                   {},
                                   sheetOf(instance),
                                   0});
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
        int32_t sheet = sheetOf(parent);
        if (SelectionList* sheets = layoutMap.find(kSchematicNet, net);
            sheets && !sheets->empty()) {
            bool matched = false;
            for (SelectionItem& item : *sheets) {
                if (item.sheet == sheet || item.sheet == kNoSheet) {
                    item.sheet = sheet;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                std::string name = sheets->back().name;
                sheets->append(
                    SelectionItem{kLayoutNet, kSchematicNet, std::move(name), {}, sheet, 0});
            }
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

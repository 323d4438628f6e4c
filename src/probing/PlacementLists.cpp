#include "probing/PlacementLists.h"

#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "shell/WaitCursor.h"

namespace qv::probing {

namespace bw = layout_client::bw;
using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;

std::optional<PlacementLists> ReadPlacementLists(layout_client::BWRTClient& layout,
                                                 const crossprobe::CrossTable& table, bool placed) {
    if (!QV_REQUIRE(layout.connected == 1)) {
        return std::nullopt;
    }
    shell::WaitCursor wait;
    Ptr<Dispatch> document = layout.application().getObject(bw::kAppActiveDocument);
    if (!QV_REQUIRE(document)) {
        return std::nullopt;
    }
    Ptr<Dispatch> components = callMethod(document, bw::kDocPlacedComponents, placed).asObject();
    if (!QV_REQUIRE(components)) {
        return std::nullopt;
    }
    PlacementLists lists;
    int32_t count = getProperty(components, bw::kCollCount).asLong();
    for (int32_t i = 1; i <= count; ++i) {
        Ptr<Dispatch> component = getProperty(components, bw::kCollItem, i).asObject();
        if (!QV_REQUIRE(component)) {
            continue;
        }
        std::string name = getProperty(component, bw::kItemName).asString();
        if (const crossprobe::SelectionList* instances =
                table.lookup(name, crossprobe::kSchematicComponent)) {
            for (const crossprobe::SelectionItem& instance : *instances) {
                lists.schematicInstances.push_back(instance.name);
            }
        }
        lists.layoutComponents.push_back(std::move(name));
    }
    return lists;
}

}  // namespace qv::probing

#include "windows/SchematicToolWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "viewdraw/ViewDrawHost.h"

namespace qv::simwindows {
namespace {

using viewdraw::Selected;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string str(const QString& text) {
    return text.toStdString();
}

QString componentKey(const std::string& id) {
    return makeKey({QStringLiteral("C"), qs(id)});
}

QString netKey(const std::string& net, size_t segment) {
    return makeKey({QStringLiteral("N"), qs(net), QString::number(segment)});
}

QString pinKey(const std::string& id, const std::string& number) {
    return makeKey({QStringLiteral("P"), qs(id), qs(number)});
}

QString keyOf(const Selected& object) {
    switch (object.type) {
        case viewdraw::kTypeComponent:
            return componentKey(object.instanceId);
        case viewdraw::kTypeNet:
            return netKey(object.netName, object.segment);
        case viewdraw::kTypePin:
            return pinKey(object.instanceId, object.pinNumber);
        default:
            return {};
    }
}

Selected objectOf(const QString& key) {
    QStringList parts = splitKey(key);
    Selected object;
    if (parts.value(0) == QLatin1String("C")) {
        object.type = viewdraw::kTypeComponent;
        object.instanceId = str(parts.value(1));
    } else if (parts.value(0) == QLatin1String("N")) {
        object.type = viewdraw::kTypeNet;
        object.netName = str(parts.value(1));
        object.segment = parts.value(2).toULongLong();
    } else {
        object.type = viewdraw::kTypePin;
        object.instanceId = str(parts.value(1));
        object.pinNumber = str(parts.value(2));
    }
    return object;
}

// The reference designator of an instance of the sheet, for the pin rows.
std::string refdesOf(const designdata::Sheet& sheet, const std::string& id) {
    for (const designdata::Instance& instance : sheet.instances) {
        if (instance.id == id) {
            return instance.refdes;
        }
    }
    return id;
}

}  // namespace

SchematicToolWindow::SchematicToolWindow(viewdraw::ViewDrawHost& host, QWidget* parent)
    : ToolWindow(parent), host_(host) {
    setObjectName(QStringLiteral("viewDrawWindow"));
    setWindowTitle(QStringLiteral("ViewDraw (simulated)"));
    sheets_ = new QComboBox(this);
    sheets_->setObjectName(QStringLiteral("sheets"));
    components_ = makeTable("components",
                            {QStringLiteral("Instance"), QStringLiteral("Ref"),
                             QStringLiteral("Part type"), QStringLiteral("Gate")},
                            [this] { picked(); });
    nets_ = makeTable(
        "nets", {QStringLiteral("Net"), QStringLiteral("Segment"), QStringLiteral("Label or pins")},
        [this] { picked(); });
    pins_ = makeTable("pins",
                      {QStringLiteral("Pin"), QStringLiteral("Instance"), QStringLiteral("Name")},
                      [this] { picked(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(header_, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Sheet:"), this), 1, 0);
    layout->addWidget(sheets_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Components"), this), 2, 0, 1, 2);
    layout->addWidget(components_, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Nets"), this), 4, 0, 1, 2);
    layout->addWidget(nets_, 5, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Pins"), this), 6, 0, 1, 2);
    layout->addWidget(pins_, 7, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(sheets_, &QComboBox::activated, this, &SchematicToolWindow::sheetPicked);
    resize(380, 560);
    refresh();
}

void SchematicToolWindow::refresh() {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    viewdraw::View* view = document ? editor->activeView() : nullptr;
    const designdata::Sheet* sheet =
        view ? designdata::findSheet(document->design, view->sheet) : nullptr;
    if (!editor || editor->gone) {
        header_->setText(QStringLiteral("Not running"));
    } else if (!document) {
        header_->setText(QStringLiteral("No design open"));
    } else {
        header_->setText(QStringLiteral("Design %1%2\n%3")
                             .arg(qs(document->design.name),
                                  document->modified ? QStringLiteral(" (modified)") : QString(),
                                  qs(document->path)));
    }

    showTitle(QStringLiteral("ViewDraw (simulated)"),
              !document                ? QString()
              : document->path.empty() ? qs(document->design.name)
                                       : QFileInfo(qs(document->path)).fileName());

    {
        QSignalBlocker quiet(sheets_);
        QStringList names;
        if (document) {
            for (const viewdraw::View& v : document->views) {
                names << QStringLiteral("Sheet %1").arg(v.sheet);
            }
        }
        QStringList shown;
        for (int i = 0; i < sheets_->count(); ++i) {
            shown << sheets_->itemText(i);
        }
        if (shown != names) {
            sheets_->clear();
            sheets_->addItems(names);
        }
        sheets_->setCurrentIndex(document ? static_cast<int>(document->activeView) : -1);
    }

    std::vector<Row> components;
    std::vector<Row> nets;
    std::vector<Row> pins;
    if (sheet) {
        for (const designdata::Instance& instance : sheet->instances) {
            components.push_back(
                {{qs(instance.id), qs(instance.refdes), qs(instance.partType), qs(instance.gate)},
                 componentKey(instance.id)});
            for (const designdata::InstancePin& pin : instance.pins) {
                pins.push_back(
                    {{qs(instance.refdes + "." + pin.number), qs(instance.id), qs(pin.name)},
                     pinKey(instance.id, pin.number)});
            }
        }
        for (const designdata::SchematicNet& net : sheet->nets) {
            for (size_t s = 0; s < net.segments.size(); ++s) {
                const designdata::Segment& segment = net.segments[s];
                QStringList members;
                for (const designdata::Connection& c : segment.connections) {
                    members << qs(refdesOf(*sheet, c.instanceId) + "." + c.pinNumber);
                }
                nets.push_back(
                    {{qs(net.name), QString::number(s + 1),
                      segment.label.empty() ? members.join(QLatin1Char(' ')) : qs(segment.label)},
                     netKey(net.name, s)});
            }
        }
    }
    std::set<QString> selected;
    if (view) {
        for (const Selected& object : view->selection) {
            selected.insert(keyOf(object));
        }
    }
    showRows(components_, components, selected);
    showRows(nets_, nets, selected);
    showRows(pins_, pins, selected);
}

bool SchematicToolWindow::toolRunning() const {
    viewdraw::Editor* editor = host_.running();
    return editor && !editor->gone;
}

bool SchematicToolWindow::endTool() {
    host_.running()->shutdown();
    refresh();
    return true;
}

void SchematicToolWindow::picked() {
    viewdraw::Editor* editor = host_.running();
    if (!editor || editor->gone) {
        return;
    }
    std::vector<Selected> objects;
    for (const QTreeWidget* table : {components_, nets_, pins_}) {
        for (const QString& key : selectedKeys(table)) {
            objects.push_back(objectOf(key));
        }
    }
    editor->userSelect(objects);
    refresh();
}

void SchematicToolWindow::sheetPicked(int index) {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    if (document && index >= 0 && static_cast<size_t>(index) < document->views.size()) {
        editor->activate(document, static_cast<size_t>(index));
    }
    refresh();
}

}  // namespace qv::simwindows

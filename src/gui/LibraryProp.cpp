/*
 * Builds the library page and keeps its controls in step with the page model. User input runs
 * through Guarded slots into the model's handlers, and the model's public fields come back to the
 * controls in showModel. Activation calls the model before showModel, so whatever the model
 * changes there is already on screen when it ends.
 */
#include "gui/LibraryProp.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/LibraryPageModel.h"
#include "gui/Bindings.h"
#include "gui/CommandGuard.h"

namespace qv::gui {

LibraryProp::LibraryProp(app::LibraryPageModel& model, QWidget* parent)
    : PropertyPage(parent), model_(model) {
    setObjectName(QStringLiteral("libraryPage"));
    const DialogUnits& du = units();
    auto* modesBox = new QGroupBox(QStringLiteral("Import modes for Library Parts"), this);
    modesBox->setObjectName(QStringLiteral("importModes"));
    du.place(modesBox, 5, 5, 266, 58);
    auto* libraryBox = new QGroupBox(QStringLiteral("Library"), this);
    libraryBox->setObjectName(QStringLiteral("libraryGroup"));
    du.place(libraryBox, 5, 68, 266, 62);

    // The radio buttons' ids are the overwrite modes they stand for.
    modes_ = new QButtonGroup(this);
    const char* captions[] = {"Do not overwrite existing Parts", "Always overwrite existing Parts",
                              "Prompt for each Part to overwrite"};
    const char* names[] = {"keepExisting", "overwriteExisting", "promptForEach"};
    for (int mode = 0; mode < 3; ++mode) {
        auto* radio = new QRadioButton(QString::fromLatin1(captions[mode]), this);
        radio->setObjectName(QString::fromLatin1(names[mode]));
        // Rows are 13 units apart: tops at 18, 31 and 44, the last ending at 54, inside the group
        // box that ends at 63.
        du.place(radio, 15, 18 + 13 * mode, 150, 10);
        modes_->addButton(radio, mode);
    }

    libraries_ = new QComboBox(this);
    libraries_->setObjectName(QStringLiteral("libraryList"));
    libraries_->setEditable(false);
    du.place(libraries_, 15, 82, 246, 14);
    newLibrary_ = new QPushButton(QStringLiteral("Ne&w Library"), this);
    newLibrary_->setObjectName(QStringLiteral("newLibrary"));
    du.place(newLibrary_, 15, 106, 60, 14);
    // The library names get the room of a wider page.
    follow(modesBox, kGrowX);
    follow(libraryBox, kGrowX);
    follow(libraries_, kGrowX);

    // idClicked and activated report the user's action only, so the values set in showModel don't
    // return to the model as commands.
    connect(modes_, &QButtonGroup::idClicked, this,
            Guarded([this](int mode) { model_.onImportMode(mode); }));
    connect(libraries_, &QComboBox::activated, this,
            Guarded([this](int index) { model_.onLibraryChange(index); }));
    connect(newLibrary_, &QPushButton::clicked, this, Guarded([this] { model_.onNewLibrary(); }));
}

void LibraryProp::activate() {
    model_.activate();
    showModel();
}

void LibraryProp::showModel() {
    // An overwriteMode with no button of that id (outside 0 to 2) leaves the buttons as they were.
    if (QAbstractButton* radio = modes_->button(model_.overwriteMode)) {
        showChecked(radio, true);
    }
    QSignalBlocker quiet(libraries_);
    // Equal counts are required first, which keeps the index into entries in range. A differing
    // fullText alone also forces a rebuild.
    bool same = libraries_->count() == static_cast<int>(model_.entries.size());
    for (int i = 0; same && i < libraries_->count(); ++i) {
        same = libraries_->itemText(i) == qs(model_.entries[i].text) &&
               libraries_->itemData(i).toString() == qs(model_.entries[i].fullText);
    }
    if (!same) {
        libraries_->clear();
        for (const app::LibraryEntry& entry : model_.entries) {
            libraries_->addItem(qs(entry.text), qs(entry.fullText));
        }
    }
    // Set even when the items are unchanged. No selection becomes -1, which also undoes the first
    // item becoming current during a refill.
    libraries_->setCurrentIndex(model_.selected.value_or(-1));
}

}  // namespace qv::gui

/*
 * Builds Qt menus recursively from the menu model and ties them to the program through the hooks.
 * A chosen action hands its id to the command hook; an opening popup reads the ids back from its
 * actions and asks the query hook for their state. A submenu is filled by its own nested call, so
 * it refreshes itself when it opens.
 */
#include "orbitrax/app/qt/QtMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

QFont MenuFont() {
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(15);
    return font;
}

namespace {

void Fill(QMenu* menu, const std::vector<MenuItem>& items, const QtMenuHooks& hooks) {
    menu->setFont(MenuFont());
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Popup:
                Fill(menu->addMenu(QString::fromStdString(item.text)), item.items, hooks);
                break;
            case MenuItem::Kind::Command: {
                // The text after the tab is the accelerator's name, drawn right-aligned by the menu.
                QAction* action = menu->addAction(QString::fromStdString(item.text));
                const uintptr_t id = item.id;
                action->setData(QVariant::fromValue<qulonglong>(id));
                // The hooks are captured by value, so the caller's object need not outlive the
                // menu.
                QObject::connect(action, &QAction::triggered, menu, [hooks, id] {
                    if (hooks.command) hooks.command(id);
                });
                break;
            }
        }
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, hooks] {
        for (QAction* action : menu->actions()) {
            // Separators, submenu entries and actions without data carry no id to ask about.
            if (action->isSeparator() || action->menu() || !action->data().isValid()) continue;
            const CommandUi ui = hooks.query ? hooks.query(uintptr_t(action->data().toULongLong())) : CommandUi{};
            action->setEnabled(ui.enabled);
            // Checkable follows the checked state, so an unchecked item has no empty box; it is
            // set first because Qt ignores setChecked on an action that is not checkable.
            action->setCheckable(ui.checked);
            action->setChecked(ui.checked);
        }
        if (hooks.aboutToShow) hooks.aboutToShow(menu);
    });
}

}  // namespace

void FillMenuBar(QMenuBar* bar, const MenuBarModel& model, const QtMenuHooks& hooks) {
    bar->clear();
    bar->setFont(MenuFont());
    for (const MenuItem& popup : model) Fill(bar->addMenu(QString::fromStdString(popup.text)), popup.items, hooks);
}

QMenu* MakePopup(const MenuItem& popup, const QtMenuHooks& hooks, QWidget* parent) {
    auto* menu = new QMenu(parent);
    Fill(menu, popup.items, hooks);
    return menu;
}

#pragma once
// Qt menus from the menu model: one QAction per command item (its id in data()), popups that ask the
// update rules for every item each time they open, and the menus' large font.

#include <QFont>
#include <functional>

#include "orbitrax/app/MenuModel.h"
#include "orbitrax/app/MenuUpdateRules.h"

class QMenu;
class QMenuBar;

// The instrument's menu font: a clear sans at 15 points.
QFont MenuFont();

struct QtMenuHooks {
    std::function<void(uintptr_t id)> command;      // an item was chosen
    std::function<CommandUi(uintptr_t id)> query;   // its state, asked when its popup opens
    std::function<void(QMenu* popup)> aboutToShow;  // after the states are set (the recent files)
};

// The menu bar replaced by the model's popups.
void FillMenuBar(QMenuBar* bar, const MenuBarModel& model, const QtMenuHooks& hooks);
// A pop-up menu (the tree's) from a model popup.
QMenu* MakePopup(const MenuItem& popup, const QtMenuHooks& hooks, QWidget* parent);

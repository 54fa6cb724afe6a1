#pragma once
// The tree of a Plexor child window as a Qt item model: one top-level item, the configuration under
// the cursor, with its TS under it. A plain adapter over the view controller's texts and icons.

#include <QAbstractItemModel>
#include <vector>

#include "plexor/ui/CPlexorViewController.h"

namespace plexor::ui::qt {

class CPlexorTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The TS's lane under this role; -1 for the configuration.
    static constexpr int kLaneRole = Qt::UserRole + 1;

    explicit CPlexorTreeModel(const CPlexorViewController& controller, QObject* parent = nullptr);

    // Takes the controller's tree afresh.
    void Reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CPlexorViewController::Item* ItemAt(const QModelIndex& index) const;

    const CPlexorViewController& m_controller;
    CPlexorViewController::Item m_root;
    std::vector<CPlexorViewController::Item> m_children;
};

}  // namespace plexor::ui::qt

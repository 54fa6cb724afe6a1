/*
 * Serves Qt's views from its own copy of the controller's root item and children, taken at
 * construction and again in Reload, so a change in the controller stays unseen until Reload runs.
 * The internal id of an index tells the two levels apart. ItemAt turns an index back into the
 * copied item, from which the text, icon and lane are answered.
 */
#include "plexor/ui/qt/CPlexorTreeModel.h"

#include "plexor/ui/qt/PlexorIcons.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

namespace {
// Internal ids: the configuration item has 0, its TS items 1.
constexpr quintptr kTopId = 0;
constexpr quintptr kChildId = 1;
}  // namespace

CPlexorTreeModel::CPlexorTreeModel(const CPlexorViewController& controller, QObject* parent)
    : QAbstractItemModel(parent), m_controller(controller) {
    m_root = m_controller.Root();
    m_children = m_controller.Children();
}

// The copies change between the begin and end calls, which makes attached views drop their old
// indexes instead of using them on the new rows.
void CPlexorTreeModel::Reload() {
    beginResetModel();
    m_root = m_controller.Root();
    m_children = m_controller.Children();
    endResetModel();
}

QModelIndex CPlexorTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row == 0 ? createIndex(0, 0, kTopId) : QModelIndex();
    // Only the configuration has children, so a TS as parent gives an invalid index, as does a row
    // past the last TS.
    if (parent.internalId() != kTopId || row >= int(m_children.size())) return {};
    return createIndex(row, 0, kChildId);
}

QModelIndex CPlexorTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopId) return {};
    return createIndex(0, 0, kTopId);
}

int CPlexorTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 1;
    if (parent.column() != 0 || parent.internalId() != kTopId) return 0;
    return int(m_children.size());
}

int CPlexorTreeModel::columnCount(const QModelIndex&) const { return 1; }

const CPlexorViewController::Item* CPlexorTreeModel::ItemAt(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    if (index.internalId() == kTopId) return &m_root;
    // A row past the children gives null, which data answers with an empty value.
    return index.row() < int(m_children.size()) ? &m_children[size_t(index.row())] : nullptr;
}

QVariant CPlexorTreeModel::data(const QModelIndex& index, int role) const {
    const CPlexorViewController::Item* item = ItemAt(index);
    if (!item) return {};
    switch (role) {
        case Qt::DisplayRole: return Q(item->text);
        case Qt::DecorationRole: return PlexorIcon(item->icon);
        case kLaneRole: return item->lane;
        default: return {};
    }
}

Qt::ItemFlags CPlexorTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace plexor::ui::qt

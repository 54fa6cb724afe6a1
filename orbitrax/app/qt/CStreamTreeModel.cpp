/*
 * Offers a stream description to Qt's views as a one-column tree. The nested items are flattened
 * into m_nodes, and each QModelIndex carries its node's position there as internal id, with 0 for
 * the root. SetDescription rebuilds that list inside a model reset, and the lookups for parents,
 * rows and data all go through it.
 */
#include "orbitrax/app/qt/CStreamTreeModel.h"

#include "orbitrax/app/qt/StreamIcons.h"

void CStreamTreeModel::SetDescription(orbitrax::analysis::StreamDescription description) {
    beginResetModel();
    // The description is stored before the nodes are built, because they point at the items inside
    // m_description and stay valid only until it is replaced.
    m_description = std::move(description);
    m_nodes.clear();
    // An empty root text means an empty tree, even if there are items.
    if (!m_description.rootText.empty()) {
        m_nodes.push_back(Node{});
        AddNodes(m_description.items, 0);
    }
    endResetModel();
}

// Adds the items depth first. Items A, with child A1, and B become nodes 1, 2 and 3 under root 0,
// whose children are then 1 and 3.
void CStreamTreeModel::AddNodes(const std::vector<orbitrax::analysis::DescriptionItem>& items, int parent) {
    for (size_t i = 0; i < items.size(); ++i) {
        const int n = int(m_nodes.size());
        m_nodes.push_back(Node{&items[i], parent, int(i), {}});
        // The parent is looked up by number each time, since push_back may move the nodes and
        // leave a reference dangling.
        m_nodes[size_t(parent)].children.push_back(n);
        AddNodes(items[i].children, n);
    }
}

void CStreamTreeModel::SetStressPid(int pid) {
    m_stressPid = pid;
    // PCR items at any depth may change their icon.
    for (size_t n = 1; n < m_nodes.size(); ++n) {
        if (m_nodes[n].item->kind != kPcrKind) continue;
        const QModelIndex at = createIndex(m_nodes[n].row, 0, quintptr(n));
        Q_EMIT dataChanged(at, at, {Qt::DecorationRole, IconNumberRole});
    }
}

bool CStreamTreeModel::IsRoot(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == 0;
}

int CStreamTreeModel::IconNumber(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    const Node& node = m_nodes[size_t(index.internalId())];
    if (!node.item) return m_description.rootIcon;
    const int icon = node.item->icon;
    // The plain PCR icon (44) becomes the stressed one (42) for the stressed PID.
    if (node.item->kind == kPcrKind && icon == 44 && node.item->id == m_stressPid) return 42;
    return icon;
}

QModelIndex CStreamTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row == 0 && !m_nodes.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const Node& p = m_nodes[size_t(parent.internalId())];
    if (size_t(row) >= p.children.size()) return {};
    return createIndex(row, 0, quintptr(p.children[size_t(row)]));
}

QModelIndex CStreamTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const Node& node = m_nodes[size_t(child.internalId())];
    // The root's negative parent number ends the upward walk.
    if (node.parent < 0) return {};
    const Node& p = m_nodes[size_t(node.parent)];
    return createIndex(node.parent == 0 ? 0 : p.row, 0, quintptr(node.parent));
}

int CStreamTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return m_nodes.empty() ? 0 : 1;
    if (parent.column() != 0) return 0;
    return int(m_nodes[size_t(parent.internalId())].children.size());
}

int CStreamTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CStreamTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node& node = m_nodes[size_t(index.internalId())];
    const orbitrax::analysis::DescriptionItem* item = node.item;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(item ? item->label : m_description.rootText);
        case Qt::DecorationRole:
            return StreamIcon(IconNumber(index));
        case IconNumberRole:
            return IconNumber(index);
        case KindRole:
            // The root has no item, so it answers this role and the next three with an invalid
            // QVariant.
            return item ? QVariant(int(item->kind)) : QVariant();
        case IdRole:
            return item ? QVariant(int(item->id)) : QVariant();
        case ValueRole:
            return item ? QVariant(int(item->value)) : QVariant();
        case OrderRole:
            return item ? QVariant(int(item->order)) : QVariant();
        default:
            return {};
    }
}

#pragma once
// The stream description as a Qt item model: a plain adapter over StreamDescription (the root line,
// then the items under it), with each item's record (kind, id, value, order) in user roles and its
// icon from the instrument's icon numbers. A stressed PCR item shows the stressed icon.

#include <QAbstractItemModel>
#include <vector>

#include "orbitrax/analysis/StreamDescription.h"

class CStreamTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole, ValueRole, OrderRole, IconNumberRole };
    static constexpr uint16_t kPcrKind = 11;

    explicit CStreamTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // A new description (an empty one clears the tree).
    void SetDescription(orbitrax::analysis::StreamDescription description);
    // The PCR PID shown stressed; -1 for none.
    void SetStressPid(int pid);
    const orbitrax::analysis::StreamDescription& Description() const { return m_description; }
    // The icon number an index shows (the stressed or plain PCR icon for PCR items).
    int IconNumber(const QModelIndex& index) const;
    bool IsRoot(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Node {
        const orbitrax::analysis::DescriptionItem* item = nullptr;  // null: the root line
        int parent = -1;
        int row = 0;
        std::vector<int> children;
    };
    void AddNodes(const std::vector<orbitrax::analysis::DescriptionItem>& items, int parent);

    orbitrax::analysis::StreamDescription m_description;
    std::vector<Node> m_nodes;  // m_nodes[0] is the root when there is a description
    int m_stressPid = -1;
};

#pragma once
// A Plexor child window: the tree of one configuration with its TS, over a document and its view
// controller. Double click edits an item, the Delete key deletes, and files dropped on it join its
// configuration (configuration files open as documents of their own).

#include <QWidget>
#include <memory>

#include "plexor/ui/CPlexorSettings.h"
#include "plexor/ui/CPlexorUiDoc.h"
#include "plexor/ui/CPlexorViewController.h"

class QTreeView;

namespace plexor::ui::qt {

class CPlexorTreeModel;
class CQtPlexorFace;

class CQtPlexorView : public QWidget {
    Q_OBJECT
public:
    CQtPlexorView(std::unique_ptr<CPlexorUiDoc> doc, CPlexorSettings& settings, QWidget* parent = nullptr);
    ~CQtPlexorView() override;

    CPlexorUiDoc& Document() { return *m_doc; }
    CPlexorViewController& Controller() { return *m_controller; }
    CQtPlexorFace& Face() { return *m_face; }
    QTreeView* Tree() const { return m_tree; }
    CPlexorTreeModel* Model() const { return m_model; }
    // The caption: the document's title, with "*" while it has unsaved changes.
    QString Caption() const;

Q_SIGNALS:
    void Changed();
    void OpenRequested(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void Redraw();

    std::unique_ptr<CPlexorUiDoc> m_doc;
    CQtPlexorFace* m_face;
    std::unique_ptr<CPlexorViewController> m_controller;
    QTreeView* m_tree;
    CPlexorTreeModel* m_model;
    bool m_shown = false;
};

}  // namespace plexor::ui::qt

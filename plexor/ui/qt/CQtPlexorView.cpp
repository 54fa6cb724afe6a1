/*
 * Shows one document as a tree and passes the user's actions to its view controller. Selection,
 * activation, the Delete key and dropped files go to the controller. It answers through
 * m_onChanged, on which Redraw() reloads the tree model and emits Changed() for the frame. The
 * view owns document and controller through members, while the face is a child object.
 */
#include "plexor/ui/qt/CQtPlexorView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeView>
#include <QVBoxLayout>

#include "plexor/ui/CPlexorAppController.h"
#include "plexor/ui/qt/CPlexorTreeModel.h"
#include "plexor/ui/qt/CQtPlexorFace.h"
#include "plexor/ui/qt/PlexorIcons.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

CQtPlexorView::CQtPlexorView(std::unique_ptr<CPlexorUiDoc> doc, CPlexorSettings& settings, QWidget* parent)
    : QWidget(parent), m_doc(std::move(doc)) {
    m_face = new CQtPlexorFace(this);
    // The face is passed twice, once for each interface it implements. It has to exist before the
    // controller, so it gets the controller's pointer afterwards.
    m_controller = std::make_unique<CPlexorViewController>(*m_doc, *m_face, *m_face, settings);
    m_face->SetController(m_controller.get());
    m_face->SetMode([this] { return m_doc->Mode(); });
    m_tree = new QTreeView;
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(48, 48));
    m_tree->setFont(QFont("Arial", 10));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new CPlexorTreeModel(*m_controller, this);
    m_tree->setModel(m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    setAcceptDrops(true);
    m_tree->setAcceptDrops(false);
    setWindowIcon(PlexorIcon(ConfigurationIcon(m_doc->Mode())));

    m_controller->m_onChanged = [this] { Redraw(); };
    // Connected after setModel(), which gives the tree a new selection model.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        m_controller->Select(i.isValid() ? i.data(CPlexorTreeModel::kLaneRole).toInt()
                                         : CPlexorViewController::kNothingSelected);
        Q_EMIT Changed();
    });
    // A double click, or Enter on the item.
    connect(m_tree, &QTreeView::activated, this, [this](const QModelIndex& i) {
        if (i.isValid()) m_controller->Edit(i.data(CPlexorTreeModel::kLaneRole).toInt());
    });
}

// Members are destroyed before child objects, so the face must let go of the controller first; a
// run message delivered later then finds null.
CQtPlexorView::~CQtPlexorView() {
    m_face->SetController(nullptr);
    m_controller->m_onChanged = nullptr;
}

QString CQtPlexorView::Caption() const { return Q(m_doc->Title()) + (m_doc->Modified() ? "*" : ""); }

void CQtPlexorView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Showing the view again after it was hidden must not repeat the first-show step.
    if (m_shown) return;
    m_shown = true;
    m_controller->OnFirstShow();
}

// Each reload puts the selection back on the root. The explicit Select() makes the controller
// agree even if setCurrentIndex() raises no signal.
void CQtPlexorView::Redraw() {
    m_tree->setUpdatesEnabled(false);
    m_model->Reload();
    const QModelIndex root = m_model->index(0, 0);
    m_tree->expand(root);
    m_tree->setCurrentIndex(root);
    m_controller->Select(CPlexorViewController::kRootSelected);
    m_tree->setUpdatesEnabled(true);
    setWindowTitle(Caption());
    Q_EMIT Changed();
}

void CQtPlexorView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        m_controller->Delete();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CQtPlexorView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

// Each file is judged by itself, so one drop may both open configurations and hand files to the
// controller. A non-local URL gives an empty path and is skipped.
void CQtPlexorView::dropEvent(QDropEvent* e) {
    for (const QUrl& url : e->mimeData()->urls()) {
        const std::string path = S(url.toLocalFile());
        if (path.empty()) continue;
        if (CPlexorAppController::IsConfigurationFile(path)) Q_EMIT OpenRequested(url.toLocalFile());
        else m_controller->DropFile(path);
    }
    e->acceptProposedAction();
}

}  // namespace plexor::ui::qt

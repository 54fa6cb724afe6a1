/*
 * Lists the numbers in the order given, one per row, so that a row's position is also its place in
 * m_numbers, where Chosen looks up the answer.
 */
#include "plexor/ui/qt/CQtAddTmccDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace plexor::ui::qt {

CQtAddTmccDialog::CQtAddTmccDialog(const std::vector<int>& numbers, QWidget* parent)
    : QDialog(parent), m_numbers(numbers) {
    setWindowTitle("Add TMCC");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select TS"));
    m_list = new QListWidget;
    for (int n : numbers) m_list->addItem(QString::number(n));
    // Lets OK return the first number without a click.
    m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// With the numbers 2 and 5 and the second row current, the result is 5; with no current row it is
// 0.
int CQtAddTmccDialog::Chosen() const {
    const int row = m_list->currentRow();
    return row >= 0 && row < int(m_numbers.size()) ? m_numbers[size_t(row)] : 0;
}

}  // namespace plexor::ui::qt

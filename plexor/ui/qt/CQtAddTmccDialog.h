#pragma once
// "Add TMCC": which TS of the last configuration the new one follows.

#include <QDialog>
#include <vector>

class QListWidget;

namespace plexor::ui::qt {

class CQtAddTmccDialog : public QDialog {
    Q_OBJECT
public:
    CQtAddTmccDialog(const std::vector<int>& numbers, QWidget* parent = nullptr);
    int Chosen() const;

private:
    QListWidget* m_list;
    std::vector<int> m_numbers;
};

}  // namespace plexor::ui::qt

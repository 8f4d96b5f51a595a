#pragma once
// Frmfxset "分项工程设置": the row selection of a report over tjb
// (row_selection.h). Its boxes are preset from the query it is given;
// ticking 输出工程名称, 输出项目特征 or 输出工作内容 composes the name
// expression again, which may also be typed. OK writes the selection into
// the query: a typed expression that is not safe, or a query that would not
// be a read-only query of the project, is refused with a message and the
// dialog stays; otherwise query() holds the new query.
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;

namespace gj::db {
class Database;
}

namespace gj::reports {

struct RowSelection;

class Frmfxset : public QDialog {
    Q_OBJECT
public:
    Frmfxset(db::Database& db, const QString& query, QWidget* parent = nullptr);

    // Check1(0) … Check1(9) and the name expression Text1.
    QCheckBox* box(int n) const { return m_boxes.at(size_t(n)); }
    QLineEdit* expression() const { return m_expression; }
    // OK (cmdqd(0)); false when refused.
    bool ok();
    // The rewritten query after OK.
    QString query() const { return m_result; }

private:
    RowSelection selection() const;
    void compose();

    db::Database& m_db;
    QString m_query;
    QString m_preset;  // the name expression the query had
    QString m_result;
    std::array<QCheckBox*, 10> m_boxes{};
    QLineEdit* m_expression = nullptr;
};

}  // namespace gj::reports

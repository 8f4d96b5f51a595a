#pragma once
// What an import of another program's file did, told to the user at its
// end: how many rows of each kind it wrote, and every row or value it left
// out with the reason. The importers of every foreign format share it, so
// the user reads the same kind of account whichever file came in.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace gj::exchange {

// What an import of outside data tells when the user stopped it.
inline const QString kImportStopped = QStringLiteral("已取消导入，工程未作任何改动。");
inline const QString kNewProjectStopped = QStringLiteral("已取消导入，没有生成工程文件。");

class ImportReport {
public:
    // n more rows of a kind ("子目", "取费文件" …); kinds keep the order in
    // which they were first counted.
    void count(const QString& kind, int n = 1);
    int counted(const QString& kind) const;
    const QList<std::pair<QString, int>>& counts() const { return m_counts; }

    // A row or value left out: where it stands in the file (table and row,
    // or what it is) and why.
    void skip(const QString& where, const QString& why);
    const QStringList& skipped() const { return m_skipped; }

    // Something the user should know that left nothing out (a choice the
    // import made for them).
    void note(const QString& text);
    const QStringList& notes() const { return m_notes; }

    // The account shown to the user: a heading, the counts, then the notes
    // and the rows left out.
    QString text(const QString& heading) const;

private:
    QList<std::pair<QString, int>> m_counts;
    QStringList m_skipped;
    QStringList m_notes;
};

// Where a row stands in a foreign file, as the account names it:
// "表名 第n行" (n from 1).
QString rowplace(const QString& table, int index);

}  // namespace gj::exchange

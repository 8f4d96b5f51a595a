#pragma once
// The codes of bill rows (清单: a 9-digit library code followed by a 3-digit
// running number) and the base number of a quota code.
#include <QHash>
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

inline const QString kRenumberQuestion = QStringLiteral("是否重新对清单编码进行重排!");

// makebillcode(session, code): the code for a new bill row of the current
// unit. With option 39 (新增清单不自动编顺号) on, or for a code shorter than
// 9 characters, the code comes back unchanged. Otherwise the code gets a
// running number: 1 + the largest running number any named row of the
// unit already carries after exactly this code (rows whose code is the
// code followed by three digits), so a code freed by a deletion is never
// handed out twice while a higher one is in use. Written with at least
// three digits (007, 012, 123, 1000). A failing query counts as no code.
QString makebillcode(project::ProjectSession& session, const QString& code);

// makebillcode for many new rows in one command (a paste of rows): each
// code's largest running number is read once, then kept up to date from
// the rows the command writes, each told through written(id) once it holds
// its final code and name. Gives what makebillcode would give at each step.
class BillCodeMaker {
public:
    explicit BillCodeMaker(project::ProjectSession& session) : m_session(session) {}
    QString make(const QString& code);
    void written(qint64 id);

private:
    project::ProjectSession& m_session;
    QHash<QString, qint64> m_largest;  // by code: the largest running number in use
};

// renumberbillcodes(session): asks kRenumberQuestion; on Yes writes the
// sheet order back (savesheetorder 1), then gives every 12-character bill
// code of the unit a new running number: in the order sheet, base (the
// first 9 characters), sheet position, the number restarts at 001 whenever
// the base changes. Codes of any other length are left as they are. The
// code column of the current sheet's grid shows the new codes. One
// transaction; a failure is rolled back and told. Returns whether codes
// were renumbered.
bool renumberbillcodes(project::ProjectSession& session);

// basequotacode(code): the quota number without its change marks: a
// leading "调", then a leading "参" is dropped; then the text before the
// first occurrence of the first mark of 换, 扩, 改, 套, 调, 参 that occurs.
// The argument itself is changed to the result as well.
QString basequotacode(QString& code);

}  // namespace gj::sheet

#pragma once
// Copying one item row's detail records from another project database into
// the window's project, for a row that was copied with a new id: the
// resources, conversions, item fees, quantity lines and mix contents of an
// item, or the features of a bill, and the price-list rows the resources
// need that the project does not have yet.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace gj::db {
class Database;
class Recordset;
}  // namespace gj::db

namespace gj::sheet {

// copyrowdetails: the detail records of row `oldid` of `source` become
// records of row `newid` in `target` (columns matched by name, the
// AutoNumber stid left to the target). For the kinds that own resources the
// price-list rows (cjb) of the copied resources are added from `source`
// when `target` lacks their code. Returns the resource code a copied main
// material or equipment row should carry when it had to be given another
// one; empty when the code stays (codes are not changed here).
// Runs inside the caller's transaction; throws db::DbError on a failure.
QString copyrowdetails(db::Database& source, db::Database& target, const QString& lb, qint64 oldid,
                       qint64 newid);

// Inserts rows read from a table of one database into the same table of
// another by column name: the target's columns that the source also has,
// less the skipped ones; overrides give the value of the columns they name
// (lower-case keys) whether the source has them or not.
class RowCopier {
public:
    RowCopier(db::Database& source, db::Database& target, const QString& table, const QStringList& skip,
              const QStringList& overridden = {});
    // False when either database lacks the table.
    bool valid() const { return !m_insert.isEmpty(); }
    // The current record of rs (a query on the source table) as a new row.
    void insert(const db::Recordset& rs, const QVariantMap& overrides = {});

private:
    db::Database& m_target;
    QStringList m_columns;  // target columns, lower case
    QStringList m_read;     // source column read for each (empty: an override)
    QString m_insert;
};

// Copies the rows of `source`.table chosen by `where` (bound `params`) into
// `target`.table by column name: columns present in both tables, except
// those named in `skip`; `overrides` replace the value of the columns they
// name. Returns the number of rows copied.
int copyrowsbyname(db::Database& source, db::Database& target, const QString& table, const QString& where,
                   const QVariantList& params, const QStringList& skip = {},
                   const QVariantMap& overrides = {}, const QString& orderby = {});

}  // namespace gj::sheet

#pragma once
// Copying one item row's detail records from another project database into
// the window's project, for a row that was copied with a new id: the
// resources, conversions, item fees, quantity lines and mix contents of an
// item, or the features of a bill, and the price-list rows the resources
// need that the project does not have yet.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QSet>
#include <memory>

namespace gj::db {
class Database;
class Recordset;
}  // namespace gj::db

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// copyrowdetails: the detail records of row `oldid` of `source` become
// records of row `newid` in `target` (see RowDetailsCopier), without a
// destination window: no codes are changed, and the price-list rows (cjb)
// of the copied resources that `target` lacks come from `source`.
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
    // A field of the current record of rs by name, any case; empty when rs
    // has no such field. Reads by the positions found for the last shape of
    // record seen, as insert does.
    QVariant field(const db::Recordset& rs, const QString& name);

private:
    // The positions of rs's fields, found again only when its field names
    // differ from the last recordset's (a copier reads one table: the
    // same names come in every record).
    void follow(const db::Recordset& rs);
    db::Database& m_target;
    QStringList m_columns;  // target columns, lower case
    QStringList m_read;     // source column read for each (empty: an override)
    QString m_insert;
    QStringList m_names;           // the field names of the recordset last seen
    QHash<QString, int> m_index;   // their positions by lower-case name (the first of a repeated one)
    QList<int> m_at;               // the position of each m_read in it; -1 for an override or a missing field
};

// Copies the rows of `source`.table chosen by `where` (bound `params`) into
// `target`.table by column name: columns present in both tables, except
// those named in `skip`; `overrides` replace the value of the columns they
// name. Returns the number of rows copied.
int copyrowsbyname(db::Database& source, db::Database& target, const QString& table, const QString& where,
                   const QVariantList& params, const QStringList& skip = {},
                   const QVariantMap& overrides = {}, const QString& orderby = {});

// Copies the detail records of rows pasted into a window, from the project
// they were copied from (columns matched by name, the AutoNumber stid left
// to the target): the resources (hlb) of every kind, given the destination
// sheet in lb; conversions, item fees and mix contents (hsb, gcf, cjhlb) of
// a 子目; quantity lines and features (gcl, tznr) of a 子目, 估价 or 清单.
// With a session (the destination window): a 主材 or 设备 resource whose
// code holds "zcf" or "sbf" (any case) takes the code prices::resourcecode
// finds for its name and market price there, and machines and mixes enter
// the price list with their components (prices::addtopricelist, once per
// code and copier). Made once for many rows: the statements are prepared
// once.
class RowDetailsCopier {
public:
    RowDetailsCopier(db::Database& source, db::Database& target, project::ProjectSession* session, int sheet);
    ~RowDetailsCopier();
    RowDetailsCopier(const RowDetailsCopier&) = delete;
    RowDetailsCopier& operator=(const RowDetailsCopier&) = delete;
    // The last new code given to a main-material or equipment resource of
    // the row; empty when none was changed.
    QString copy(const QString& lb, qint64 oldid, qint64 newid);

private:
    struct Tables;
    db::Database& m_source;
    db::Database& m_target;
    project::ProjectSession* m_session;
    int m_sheet;
    std::unique_ptr<Tables> m_tables;
    QSet<QString> m_listed;  // codes already put in the price list
};

}  // namespace gj::sheet

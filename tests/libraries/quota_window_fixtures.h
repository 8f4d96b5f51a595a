/*
 * Puts a small quota database together from SQL text and opens the library window on it, so that a
 * test can drive the window without a person at the dialogs. The schema, the fixed rows and a
 * test's own extra SQL are joined in that order into one script. The window's input box is
 * replaced by a queue of answers, and the questions and price captions it sends out are kept for
 * checking. Answers must be queued before the action that asks for them, and a chapter must be
 * shown before one of its items can be picked. Results can be read from the grids or straight from
 * the database.
 */
#pragma once
// A small quota library for the quota library window: chapters (one of them
// 补充定额), items with costs and the four management fees, compositions,
// notes and conversion rules; and the window opened on it with scripted
// input boxes and access words.
#include <QStringList>
#include <memory>
#include <optional>

#include "libraries/quota_library_window.h"
#include "library_fixtures.h"
#include "platform/db/database.h"
#include "project/password.h"

namespace gj::test::dek {

// The tables are tied together by text codes and declare no foreign keys: deb.sybh holds a
// deSYB.syID, decjb.deh a deb.deh, and decjb.cjid a cjb.cjid. That is why the data can hold a
// composition row for the code GONE, which cjb lacks. Code columns declared NOCASE compare without
// regard to ASCII letter case. Several inserts in kData name no columns, so changing the order or
// number of columns here means changing those rows too.
inline const QString kSchema = QStringLiteral(
    "CREATE TABLE xtb (id Long Integer, bb1 Text(50), bb2 Text(50), bb3 Text(50), bb4 Text(50), bb5 Text(50));"
    "CREATE TABLE deb (id Long Integer, deh Text(20) COLLATE NOCASE, mc Text(200), dw Text(20), dergf Double,"
    " declf Double, dejxf Double, ylglf Double, elglf Double, slglf Double, sl1glf Double, sybh Text(20));"
    "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20) COLLATE NOCASE,"
    " cjid Text(20) COLLATE NOCASE, sl Double);"
    "CREATE TABLE cjb (id INTEGER PRIMARY KEY AUTOINCREMENT, cjid Text(20) COLLATE NOCASE, mc Text(100),"
    " xhgg Text(100), cj Text(50), dw Text(20), dedj Double, scdj Double, nbdj Double, sybh Text(20),"
    " sc YesNo Integer, xs Double, cjlb Short Integer);"
    "CREATE TABLE deSYB (id Long Integer, syID Text(20), NodeId Text(40), BTM Text(100), NOTE Memo Text);"
    "CREATE TABLE cjsyb (id Long Integer, sybid Text(20), NodeId Text(40), btm Text(100));"
    "CREATE TABLE dePAG (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20) COLLATE NOCASE, nr Memo Text,"
    " fz Memo Text, kw Memo Text);"
    "CREATE TABLE hsxx (id Long Integer, zmid Long Integer, hslb Short Integer, tsxx Text(100), hsnr Memo Text);");

// Chapters: 土石方 (0001) with 人工土方 and 机械土方, a row of a wrong
// outline length, 补充定额 (0011). Items 1-1, 1-5, 1-10, 11-1 and BC-001..
// BC-007 in the supplementary chapter.
inline const QString kData = QStringLiteral(
    "INSERT INTO xtb VALUES (1,'三大材','','011000000','011000000',NULL);"
    "INSERT INTO xtb VALUES (2,'一类','二类','三类',NULL,NULL);"
    "INSERT INTO deSYB VALUES (1,'001000000','0001','土石方','本章说明');"
    "INSERT INTO deSYB VALUES (2,'001001000','00010001','人工土方',NULL);"
    "INSERT INTO deSYB VALUES (3,'001002000','000102','长度不对',NULL);"
    "INSERT INTO deSYB VALUES (4,'001003000','00010003','机械土方','机械说明');"
    "INSERT INTO deSYB VALUES (5,'011000000','0011','补充定额',NULL);"
    "INSERT INTO cjsyb VALUES (1,'001','0001','人工');"
    "INSERT INTO cjsyb VALUES (2,'002','0002','材料');"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('R1','综合工日','工日',100,120,'001',1);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('C1','水泥','t',400,450,'002',2);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('J1','挖掘机','台班',800,800,'002',3);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('P1','砂浆','m3',200,200,'002',4);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('Z1','钢管','m',30,30,'002',5);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('X1','无类别','个',2,2,'002',NULL);"
    "INSERT INTO deb VALUES (1,'1-1','人工挖土方','100m3',10,20,30,1,2,3,4,'001001000');"
    "INSERT INTO deb VALUES (2,'1-5','人工挖沟槽','100m3',4,8,12,0.5,0.6,0.7,0.8,'001001000');"
    "INSERT INTO deb VALUES (3,'11-1','机械挖土','1000m3',1,1,1,0,0,0,0,'001003000');"
    "INSERT INTO deb VALUES (4,'1-10','人工运土','100m3',5,0,0,0,0,0,0,'001001000');"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','R1',0.5);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','C1',3);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','GONE',9);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','J1',0.25);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-5','R1',1);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-5','C1',2);"
    "INSERT INTO dePAG (deh,nr,fz) VALUES ('1-1','挖土、装土','附注一');"
    "INSERT INTO dePAG (deh,nr,fz) VALUES ('1-5','挖沟槽',NULL);"
    "INSERT INTO hsxx VALUES (1,1,1,'人工挖湿土','rgxs=1.18' || char(13,10) || 'R1||*1.18');");

// Gives SQL for extra items in the supplementary chapter, fit to be passed as the extra text of
// library(). Ids count up from firstId: two codes with the default give 20 and 21, clear of the
// ids 1 to 4 in kData. Units, names and prices stay NULL, and an empty list gives an empty string.
inline QString bcItems(const QStringList& codes, qint64 firstId = 20) {
    QString sql;
    qint64 id = firstId;
    // The code is pasted into the SQL between single quotes, so it must not contain one itself.
    for (const QString& c : codes)
        sql += QStringLiteral("INSERT INTO deb (id,deh,sybh) VALUES (%1,'%2','011000000');").arg(id++).arg(c);
    return sql;
}

// The extra SQL comes last because it may add to or change tables and rows that the two fixed
// parts create.
inline QString library(const QString& name, const QString& extra = {}) {
    return libs::makeDb(libs::inHome(QStringLiteral("定额文件/") + name + QStringLiteral(".dde")), kSchema + kData + extra);
}

// Access words of the tests (not the program's).
inline const QString kUserWord = QStringLiteral("user-word");
inline const QString kSystemWord = QStringLiteral("system-word");

// The callbacks capture this, so the object must stay where it was built; moving it would leave
// them pointing at the old one.
struct Window {
    explicit Window(const QString& path) {
        // The words are hashed once, for the first Window, and shared by later ones. The window
        // gets only the hashes, while level() types the plain word.
        static const libraries::LibraryLevels levels{project::hashpassword(kUserWord),
                                                      project::hashpassword(kSystemWord)};
        w = std::make_unique<libraries::QuotaLibraryWindow>(files::ProgramFolder::home(), levels);
        // Set before dkdek, so that questions asked during opening are already recorded and
        // answered from the queue.
        w->inputbox = [this](const QString& prompt, const QString& title) -> std::optional<QString> {
            asked << prompt + QLatin1Char('|') + title;
            // An empty queue means no answer at all, which differs from an answer that is an empty
            // string.
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        };
        w->onpricecaption = [this](const QString& c) { pricecaption = c; };
        // The result is kept rather than checked here, so a test can also open a library that is
        // expected to be refused.
        opened = w->dkdek(path);
        // Fetched after opening and held as a plain pointer; this fixture never deletes it.
        db = w->database();
    }
    libraries::QuotaLibraryWindow* operator->() { return w.get(); }
    libraries::QuotaLibraryWindow& operator*() { return *w; }
    // Shows a chapter and enters the first row of the quota grid.
    void chapter(qint64 id) {
        w->showchapter(id);
        // Row 0 is the header, so a count of 1 means an empty chapter and no cell is entered. The
        // row entered is the one showchapter left current.
        if (w->quotagrid().rowCount() > 1) w->entercell(0, w->quotagrid().currentRow(), 1);
    }
    // Makes the row of a code current in the quota grid and enters it.
    void item(const QString& code) {
        grid::GridData& g = w->quotagrid();
        // Column 1 holds the code and must match exactly, including case. A code not in the grid
        // changes nothing: the former row stays current.
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.text(r, 1) == code) {
                g.setCurrentCell(r, 1);
                w->entercell(0, r, 1);
                return;
            }
    }
    // The word joins the end of the queue, so answers left over from before would be used first.
    void level(const QString& word) {
        answers << word;
        w->toggleedit();
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db->scalar(sql, params); }
    // NULL or a missing row counts as 0, as QVariant::toInt gives 0 for both.
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    // Grid 0 is the quota grid and any other number the composition grid. Texts come in display
    // order without the header, so a grid with no rows gives an empty list.
    QStringList column(int gridno, int col) {
        grid::GridData& g = gridno == 0 ? w->quotagrid() : w->compgrid();
        QStringList out;
        for (int r = 1; r < g.rowCount(); ++r) out << g.text(r, col);
        return out;
    }

    std::unique_ptr<libraries::QuotaLibraryWindow> w;
    db::Database* db = nullptr;
    bool opened = false;
    QStringList answers;
    // One entry per question, as prompt|title, including those that got no answer.
    QStringList asked;
    // Holds the latest caption only; a new one replaces it.
    QString pricecaption;
};

}  // namespace gj::test::dek

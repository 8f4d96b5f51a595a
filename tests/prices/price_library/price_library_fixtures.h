#pragma once
// A small quota library for the price library window and the material
// picker: a chapter tree of every outline length (with a heading that
// repeats, a chapter of a wrong length, a 目录 chapter with a child and a
// 补充材料 chapter), materials, a mix P1 of two components, a mix P2 without
// any, a material a quota uses, and the class list; and the window opened on
// it with scripted input boxes and the tests' access words.
#include <QStringList>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "libraries/library_fixtures.h"
#include "libraries/quota_library_window.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/price_library_window.h"
#include "project/password.h"

namespace gj::test::jgk {

inline const QString kSchema = QStringLiteral(
    "CREATE TABLE xtb (id Long Integer, bb1 Text(50), bb2 Text(50), bb3 Text(50), bb4 Text(50), bb5 Text(50));"
    "CREATE TABLE cjb (id INTEGER PRIMARY KEY AUTOINCREMENT, cjid Text(20) COLLATE NOCASE, mc Text(100),"
    " xhgg Text(100), cj Text(50), dw Text(20), dedj Double, scdj Double, nbdj Double, sybh Text(20),"
    " sc YesNo Integer, xs Double, cjlb Short Integer);"
    "CREATE TABLE cjphb (id INTEGER PRIMARY KEY AUTOINCREMENT, phid Text(20) COLLATE NOCASE,"
    " cjid Text(20) COLLATE NOCASE, sl Double);"
    "CREATE TABLE cjsyb (id Long Integer, sybid Text(20), NodeId Text(40), btm Text(100));"
    "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20) COLLATE NOCASE,"
    " cjid Text(20) COLLATE NOCASE, sl Double);"
    "CREATE TABLE cljc (debh Text(20));"
    "CREATE TABLE clspt (lb Short Integer, mc Text(20));");

inline const QString kData = QStringLiteral(
    "INSERT INTO xtb VALUES (1,'','','900','900',NULL);"
    "INSERT INTO cjsyb VALUES (1,'100','0001','人工');"
    "INSERT INTO cjsyb VALUES (2,'200','0002','材料');"
    "INSERT INTO cjsyb VALUES (3,'210','00020001','钢材');"
    "INSERT INTO cjsyb VALUES (4,'211','000200010001','圆钢');"
    "INSERT INTO cjsyb VALUES (5,'212','0002000100010001','光圆钢筋');"
    "INSERT INTO cjsyb VALUES (6,'220','000201','长度不对');"
    "INSERT INTO cjsyb VALUES (7,'230','00020002','钢材');"
    "INSERT INTO cjsyb VALUES (8,'300','0003','配合比');"
    "INSERT INTO cjsyb VALUES (9,'400','0004','目录');"
    "INSERT INTO cjsyb VALUES (10,'410','00040001','目录下章节');"
    "INSERT INTO cjsyb VALUES (11,'500','0005','机械');"
    "INSERT INTO cjsyb VALUES (12,'510','000500010001','缺上级章节');"
    "INSERT INTO cjsyb VALUES (13,'900','0009','补充材料');"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('R1','综合工日','工日',100,120,110,'100',-1,1,1);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('C2','砂','m3',5,6,5,'210',-1,1,2);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('S1','圆钢','t',4000,4100,4050,'211',-1,1,2);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('S2','光圆钢筋','t',4200,4300,4250,'212',-1,1,2);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('C1','水泥','t',10,12,11,'230',-1,1,2);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('P1','砂浆','m3',1,1,1,'300',0,1,4);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('P2','空配合比','m3',9,9,9,'300',0,1,4);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('J1','搅拌机','台班',200,200,200,'500',-1,1,3);"
    "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,nbdj,sybh,sc,xs,cjlb) VALUES ('X1','目录材料','个',1,1,1,'410',-1,1,2);"
    "INSERT INTO cjphb (phid,cjid,sl) VALUES ('P1','C1',2);"
    "INSERT INTO cjphb (phid,cjid,sl) VALUES ('P1','C2',1);"
    "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','C1',3);"
    "INSERT INTO clspt VALUES (1,'人工');"
    "INSERT INTO clspt VALUES (2,'材料');");

inline QString library(const QString& name, const QString& extra = {}) {
    return libs::makeDb(libs::inHome(QStringLiteral("定额文件/") + name + QStringLiteral(".dde")), kSchema + kData + extra);
}

// Access words of the tests (not the program's).
inline const QString kUserWord = QStringLiteral("user-word");
inline const QString kSystemWord = QStringLiteral("system-word");

inline const libraries::LibraryLevels& levels() {
    static const libraries::LibraryLevels l{project::hashpassword(kUserWord), project::hashpassword(kSystemWord)};
    return l;
}

struct Window {
    explicit Window(const QString& path) {
        w = std::make_unique<prices::PriceLibraryWindow>(files::ProgramFolder::home(), levels());
        w->inputbox = [this](const QString& prompt, const QString& title) -> std::optional<QString> {
            asked << prompt + QLatin1Char('|') + title;
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        };
        w->ondekcaption = [this](const QString& c) { dekcaptions << c; };
        w->onpickertarget = [this] { ++targeted; };
        opened = w->dkdek(path);
        db = w->database();
    }
    prices::PriceLibraryWindow* operator->() { return w.get(); }
    // Chooses a chapter and enters the materials grid's current cell.
    void chapter(const QString& sybid) {
        w->selectchapter(sybid);
        grid::GridData& g = w->materialgrid();
        w->entercell(0, g.currentRow(), std::max(1, g.currentCol()));
    }
    // Makes the row of a code current in the materials grid and enters it.
    void material(const QString& code, int col = 1) {
        grid::GridData& g = w->materialgrid();
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.text(r, 1) == code) {
                g.setCurrentCell(r, col);
                w->entercell(0, r, col);
                return;
            }
        ADD_FAILURE() << "no row " << code.toStdString();
    }
    // Makes a row of the components grid current and enters it.
    void component(int row, int col = 1) {
        w->componentgrid().setCurrentCell(row, col);
        w->entercell(1, row, col);
    }
    void level(const QString& word) {
        answers << word;
        w->toggleedit();
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db->scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    QStringList column(int gridno, int col) {
        grid::GridData& g = gridno == 0 ? w->materialgrid() : w->componentgrid();
        QStringList out;
        for (int r = 1; r < g.rowCount(); ++r) out << g.text(r, col);
        return out;
    }

    std::unique_ptr<prices::PriceLibraryWindow> w;
    db::Database* db = nullptr;
    bool opened = false;
    QStringList answers;
    QStringList asked;
    QStringList dekcaptions;
    int targeted = 0;
};

}  // namespace gj::test::jgk

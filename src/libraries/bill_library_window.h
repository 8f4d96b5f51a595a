#pragma once
// What the bill rule library window (Frmqdk, 清单规则库) does, without the
// window: it opens a bill rule library and a quota library of its own, apart
// from any project, and edits the bill library in place — chapter names, bill
// items, work contents, processes, calculation rules and the guide quotas of
// the chosen quota library. Every change is written to the file at once, one
// transaction each; there is no undo and no save step.
//
// The four grids are GridData the window shows; their events (current row,
// edits) are handled here, so a test drives the window's behaviour through
// them without a widget. The chapter tree is a LibraryTree whose labels may
// be edited: an edited label is written back (an empty one is refused).
//
// Statements carry bound values; the guide table DYB_<key> is made from the
// integer key only, and used only when the library has it.
#include "libraries/library_tree.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>

namespace gj::libraries {

inline const QString kBillWindowCaption = QStringLiteral("清单规则库");
inline const QString kNoProcessesNeeded = QStringLiteral("当前清单库！无需添加工序!");
inline const QString kNoProcessForQuota = QStringLiteral("没有添加工序!不能增加定额");
inline const QString kAddQuotasPrompt =
    QStringLiteral("请输入增加的定额号,批量输入格式:1-1,3;表示起始定额号,3表示结束号!");
inline const QString kQuotaRangeTooLarge =
    QStringLiteral("定额号范围不对：结束号不能小于起始号，一次最多增加999个定额!");

// The quota codes an answer to the 增加定额 prompt stands for. Without a comma
// the whole answer is one code. "1-1,3" gives 1-1, 1-2, 1-3: the text before
// the comma is a prefix and the digits at its end (the start), the text after
// it the end number. An end that is no number, or a start without digits,
// gives no code. tooLarge is set (and no code given) when the end lies below
// the start or the range holds more than 999 codes.
QStringList guidequotacodes(const QString& answer, bool* tooLarge = nullptr);

class BillLibraryWindow : public QObject {
    Q_OBJECT
public:
    explicit BillLibraryWindow(QObject* parent = nullptr);
    ~BillLibraryWindow() override;

    // dkdek: (re)loads the window from the libraries of 定额文件 named by the
    // status-band combos. An empty name keeps the database open before; a
    // file that cannot be opened keeps it too. A quota library that qdxx does
    // not list leaves tree and grids as they were.
    void dkdek(const QString& billname, const QString& quotaname);

    grid::GridData& msjg(int i) { return *m_grids[std::size_t(i)]; }
    LibraryTree& tree1() { return m_tree; }
    db::Database* billwindowdb() { return m_billdb.get(); }
    db::Database* billwindowquotadb() { return m_quotadb.get(); }
    int billwindowkey() const { return m_key; }
    bool haskey() const { return m_haskey; }
    QString version() const { return m_version; }          // Frmqdk.Tag
    qint64 chapter() const { return m_chapter; }           // Tree1.Tag
    QString billwindowbill() const { return m_bill; }
    QString billwindowcontent() const { return m_content; }
    int billwindowlist() const { return m_list; }
    QString guideowner() const { return m_owner; }         // msjg(3).Tag

    // Text1: the rule text shown, and whether it holds unsaved typing.
    QString ruletext() const { return m_rule; }
    bool ruledirty() const { return m_ruledirty; }
    // Text1 got the focus: typing starts afresh.
    void rulefocus() { m_ruledirty = false; }
    // The user typed: the text is now t, to be saved for the current bill.
    void ruletyped(const QString& t);
    // Stores typed rule text into the bill that was current when typing
    // began; nothing without typing.
    void savebillrule();

    // Tree events: a chapter click lists its bills (the node key "i"+ORD).
    void chapterclick(const QString& key);

    void listbills(const QString& condition, const QVariantList& params);
    void showbilldetail(const QString& xmid);
    void showprocesses(const QString& nrid);
    void showguidequotas(const QString& owner);

    // Tool bar.
    void addbill();                  // butcr 增加清单
    void addcontent();               // butnr 增加内容
    void addprocess();               // butgx 增加工序
    // butde 增加定额, in two steps: whether the prompt is to be shown (a
    // message may have been given), then the answer.
    bool canaddquotas();
    void addguidequotas(const QString& answer);
    // butsc 删除: whether anything can go, the question, then the deletion.
    bool candelete() const;
    QString deletequestion() const;
    void deletecurrent();
    void find(const QString& text);  // 查找

    // Releases both databases (the window's unload).
    void closedatabases();

signals:
    // The rule text was replaced by a listing (not by typing).
    void ruleshown(const QString& text);
    // Something that decides the tools' states changed.
    void statechanged();

private:
    void setupgrids();
    void onrowchanged(int grid, int row, int oldRow);
    void onafteredit(int grid, int row, int col, const QString& oldText);
    void onlabelchanged(QStandardItem* item);
    void buildchapters(QStandardItem* parent, qint64 id, int level);
    void setcurrentrow(int grid, int row);
    void clearrows(int grid);
    QString guidetable() const;  // "DYB_<key>" when the library has it
    QString processtable() const;
    QString currentkey(int grid) const;  // column 0 of the current data row
    void showrule(const QString& text);
    QVariantList idlist(const QString& sql, const QVariantList& params);
    void deleteby(const QString& table, const QString& field, const QVariantList& ids);

    std::unique_ptr<db::Database> m_billdb;
    std::unique_ptr<db::Database> m_quotadb;
    std::array<grid::GridData*, 4> m_grids{};
    LibraryTree m_tree;
    int m_key = 0;
    bool m_haskey = false;
    QString m_version;
    qint64 m_chapter = 0;
    QString m_bill;
    QString m_content;
    QString m_owner;
    int m_list = 0;
    QString m_rule;
    bool m_ruledirty = false;
    int m_quiet = 0;  // > 0 while the window moves rows itself
};

}  // namespace gj::libraries

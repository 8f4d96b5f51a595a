#pragma once
// The price-file wizard (价格文件向导, Frmnewjg) without its window: the folder
// and its price files, the two tabs, browse, OK and Cancel. The window
// (prices/forms/frmnewjg.h) shows this state and hands the file OK names to
// the price-file window.
//
// Tab 1 (新建价格文件) makes a new file, from a quota library's price list
// when a library is chosen, else as a copy of the price file selected in
// the list; tab 2 (打开价格文件) opens the selected file. Every refusal is one
// of the wizard's five messages (or the price-file module's message naming
// a file that is no price file) and leaves the wizard as it was.
//
// The state lives as long as the wizard: closing only hides it, so the next
// use shows the last folder, list and boxes again.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::prices {

inline const QString kAskName = QStringLiteral("请输入价格文件名称！");
inline const QString kAskReplace = QStringLiteral("要创建的价格文件名称已存在！");
inline const QString kNoLibrary = QStringLiteral("你还没有选择相关的定额库！");
inline const QString kNoSourceFile = QStringLiteral("你还没有选择相关的价格文件！");
inline const QString kNoFileToOpen = QStringLiteral("你还没有选择要打开的价格文件！");
inline const QString kNotPlainName = QStringLiteral("价格文件名称不能含有路径或“..”，请只输入文件名称！");

class PriceWizard {
public:
    enum class Tab { Create = 1, Open = 2 };

    // programfolder: where 价格文件 and 定额文件 are.
    explicit PriceWizard(QString programfolder);

    // Loading: lists 价格文件 of the program folder.
    void load();
    // Lists the price files of a folder: the folder joins the folder list
    // (once) and becomes the current one; the list holds every *.vxjg file
    // by name less its extension, in name order; nothing is selected.
    void listpricefiles(const QString& folder);
    // Browse (浏览(&F)): the open dialog "浏览价格文件"; the chosen file's
    // folder is listed. A cancelled dialog changes nothing.
    void browse();

    // Tab change: the list's height (twips) and the label above it.
    void settab(Tab tab);
    Tab tab() const { return m_tab; }
    int listheighttwips() const;
    QString listlabel() const;

    // OK (cmdqd(0)). The path to hand over to the price-file window, or
    // nullopt when the wizard stays open (a message was shown or a question
    // answered No).
    std::optional<QString> ok();
    // A double click on a list entry: selects it and acts as OK on tab 2;
    // nullopt on tab 1.
    std::optional<QString> doubleclick(int entry);

    // The boxes and the list as the window shows them.
    QString folder() const { return m_folder; }
    QStringList folders() const { return m_folders; }
    QStringList entries() const { return m_entries; }
    int selected() const { return m_selected; }  // -1 none
    void select(int entry);
    QString name;     // Text1(1) 文件名称
    QString library;  // Combo1(1) 采用定额
    QString basis;    // Text1(0) 编制依据
    // The libraries Combo1(1) offers.
    QStringList libraries() const;

private:
    QString selectedfile() const;
    std::optional<QString> create();
    std::optional<QString> open();

    QString m_home;
    Tab m_tab = Tab::Create;
    QString m_folder;
    QStringList m_folders;
    QStringList m_entries;
    int m_selected = -1;
};

}  // namespace gj::prices

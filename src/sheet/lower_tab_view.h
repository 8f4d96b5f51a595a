#pragma once
// What the lower tab pages of a project window show besides their grids
// (which live in the session's GridData): the texts and colours of the bill
// text boxes and of the note box, the button panel in view, the conversion
// panel's controls and the enabled state of the page buttons. The lower
// tab refresh (seletab), the features, the notes and the conversion panel
// write it; the window shows it whenever it is told (refreshed). Held by
// the window's ProjectSession, so every page is checked without a window.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The back colours of the bill text boxes: a stored text, an empty box.
inline const QColor kStoredText(240, 248, 255);  // &HFFF8F0
inline const QColor kEmptyText(255, 255, 255);
// The light yellow of the feature lines' unit and value cells (&HC8FFFF).
inline const QColor kFeatureCells(255, 255, 200);

// The conversion panel of a quota row (lower tab 4).
struct ConversionPanelView {
    // The quota is in the library: apply and cancel (cmdqd 0 and 1) are
    // enabled and the panel (Picture1) is shown.
    bool found = false;
    // Texhs(1) … Texhs(9); index 0 unused. Coefficients 1 to 4, actual
    // value 5, merge quota code 6, method 7, base quantity 8, step 9.
    std::array<QString, 10> texhs{};
    // Labjc(5) before and Labjc(6) after the mix conversion, and their tags.
    QString before;
    QString after;
    QString beforetag;
    QString aftertag;
    // Frahs(0) … Frahs(4) shown: coefficients, mix, step, conditions,
    // added or removed contents. Frame 0 is always shown.
    std::array<bool, 5> frames{true, false, false, false, false};
    // Frahs(2).Tag: the quota key of the step rule.
    QString steptag;
    // Check3(0) 合并相关定额, Check3(1) 小于基本量需递减.
    bool mergerelated = false;
    bool decreasebelow = false;
    // List1: the contents to add or remove and which of them are chosen.
    QStringList contents;
    QList<bool> chosen;
    // The row of the mix grid (mstj(14)) holding the current mix; -1 none.
    int mixrow = -1;
};

struct LowerTabView {
    // The lower tab whose button panel is shown (2, 3, 4, 6, 7 or 9); -1
    // when the refreshed page has none.
    int panel = -1;
    // Tab 1: Text1(1) work content and Text1(2) features with their back
    // colours, and the save button cmdqd(9).
    QString worktext;
    QString featuretext;
    QColor workback = kEmptyText;
    QColor featureback = kEmptyText;
    bool savebillenabled = false;
    // The bill row whose texts the boxes show (0: none); typed texts are
    // saved into it.
    qint64 billtextrow = 0;
    // Tab 2: the note option selected (Option1 0 … 3; -1 none) and the
    // note box Text1(0).
    int noteoption = -1;
    QString note;
    // Tab 3: the composition panel's editing buttons (补充, 增加, 插入,
    // 替换, 删除, the frame Frame1(3)) enabled; off while the panel shows a
    // bill's summed resources.
    bool compositionbuttons = true;
    // Tab 4.
    ConversionPanelView conversion;
    // Tab 6: the fee page's 按市场价 (Check1(1)): item-fee bases at market
    // prices, else at quota prices.
    bool feeatmarket = false;
    // Tab 7: 粘贴公式 enabled.
    bool pasteformulaenabled = false;
    // Tab 0: the library list moved to a bill or content row and the sheet
    // grid takes the focus back.
    bool focussheet = false;
    // Tab 0, project-list browser: the node (its place among the list's
    // nodes in the order they were added) to select and expand; the
    // expanded nodes before it are collapsed. -1: none.
    int projectlisthit = -1;
    // The conversion dialog "子目换算" is open: the library list is left alone.
    bool conversiondialogshown = false;

    // The window shows the view again; called after every refresh of the
    // lower tabs and after each operation that changed what they show.
    std::function<void(project::ProjectSession&)> refreshed;
};

// Tells the window (LowerTabView::refreshed) that the view changed.
void showlowertabview(project::ProjectSession& session);

}  // namespace gj::sheet

/*
 * Holds the start layout of the bars as a table written in code, and the model that carries the
 * live state of each tool. makeLayout writes the bands and passes them to dressLayout, which joins
 * in pictures, keys and separators by tool name. barlayout keeps the result, and a BarModel starts
 * as a copy of it. Changes to a tool find its instances by name and compare the old value with the
 * new one. The listener hears of a tool only when something differs, except in reset, which
 * reports every instance. Style changes are reported with empty names.
 */
#include "app/bar_model.h"

#include <QHash>

namespace gj::app {
namespace {

// Start states: shown, disabled, hidden, hidden and disabled.
enum Start { S, D, H, HD };

// Splits the start state into two independent flags. S gives visible and enabled, D visible but
// not enabled, H enabled but not visible, HD neither. A tool that starts as H is therefore ready
// for use as soon as it is shown, while an HD tool needs both flags set. The kind stays Button
// unless status() replaces it.
ToolInstance tool(const char* name, const QString& caption, const QString& tooltip = {}, Start start = S,
                  const char* submenu = "") {
    ToolInstance t;
    t.name = QString::fromLatin1(name);
    t.caption = caption;
    t.tooltip = tooltip;
    t.submenu = QString::fromLatin1(submenu);
    t.visible = start == S || start == D;
    t.enabled = start == S || start == H;
    return t;
}

// The submenu is the name of the pop-up band to open, so it has to match that band's name letter
// for letter; nothing here checks the match.
ToolInstance sub(const char* name, const QString& caption, const char* submenu, Start start = S) {
    return tool(name, caption, {}, start, submenu);
}

// Goes through tool() so that the start state is read the same way, then replaces the Button kind.
ToolInstance status(const char* name, ToolKind kind, const QString& caption = {}, const QString& tooltip = {},
                    Start start = S) {
    ToolInstance t = tool(name, caption, tooltip, start);
    t.kind = kind;
    return t;
}

// The braces fill Band by position, so the order here must follow the order of the fields in the
// struct. The tools are taken by value and moved in, which saves a copy of the list.
Band band(const char* name, BandKind kind, const QString& caption, QList<ToolInstance> tools) {
    return {QString::fromLatin1(name), kind, caption, std::move(tools)};
}


// The picture and the keys of every tool, by name: a tool is one command in
// every band, so it has one picture wherever it shows. Pictures are names of
// the freedesktop icon theme (Breeze).
struct ToolLook {
    // The key that joins a row to the layout: it must equal the ToolInstance name exactly, case
    // included, or the row has no effect.
    const char* tool;
    const char* icon;
    // Null for a tool without keys; dressLayout then leaves the shortcut empty.
    const char* keys;
};

const ToolLook kLooks[] = {
    // 工程
    {"miFnew", "document-new", "Ctrl+N"},
    {"miFopen", "document-open", nullptr},
    {"miFopenfile", "document-open", "Ctrl+O"},
    {"miFSave", "document-save", "Ctrl+S"},
    {"miFSaveAs", "document-save-as", nullptr},
    {"miFdc", "document-export", nullptr},
    {"miFdcwj", "document-export-table", nullptr},
    {"miFdcbs", "text-xml", nullptr},
    {"miFxmgl", "project-development", nullptr},
    {"miFjdgl", "view-calendar-timeline", nullptr},
    {"miEjdgl", "view-calendar-timeline", nullptr},
    {"miFrar", "tools-check-spelling", nullptr},
    {"miFyy", "insert-link", nullptr},
    {"miFmb", "document-new-from-template", nullptr},
    {"mifycl", "configure", nullptr},
    {"file1", "document-open-recent", nullptr},
    {"file2", "document-open-recent", nullptr},
    {"file3", "document-open-recent", nullptr},
    {"file4", "document-open-recent", nullptr},
    {"file5", "document-open-recent", nullptr},
    {"miFExit", "application-exit", nullptr},
    {"miFview", "document-preview", nullptr},
    // 编辑
    {"miEopen", "document-open", nullptr},
    {"miEbc", "document-save-as", nullptr},
    {"miEundo", "edit-undo", "Ctrl+Z"},
    {"miECut", "edit-cut", "Ctrl+X"},
    {"miECopy", "edit-copy", "Ctrl+C"},
    {"miEPaste", "edit-paste", "Ctrl+V"},
    {"miEbq", "bookmarks", nullptr},
    {"miEfb", "insert-text", nullptr},
    {"miEgc", "list-add", nullptr},
    {"miEqd", "insert-table", "Alt+Ins"},
    {"miEinsert", "edit-table-insert-row-below", "Ins"},
    {"miEzc", "package", nullptr},
    {"miESB", "applications-engineering", nullptr},
    {"miEDelete", "edit-table-delete-row", "Delete"},
    {"miEtzzj", "adjustlevels", nullptr},
    {"miEysjs", "car", nullptr},
    {"miEgjjs", "run-build", nullptr},
    {"miEzcjs", "tools-wizard", nullptr},
    {"miEzjs", "accessories-calculator", nullptr},
    {"miEsortqd", "format-list-ordered", nullptr},
    {"miEsort", "view-sort-ascending", nullptr},
    {"miEcgjs", "go-top", nullptr},
    {"miEazgcf", "list-add", nullptr},
    {"miEcljs", "format-number-percent", nullptr},
    {"miEclby", "go-up", nullptr},
    {"miEtzhyt", "document-swap", nullptr},
    {"miEbaths", "edit-find-replace", nullptr},
    {"miEjl", "view-refresh", nullptr},
    {"miEtzgcl", "transform-scale", nullptr},
    {"miEgq", "view-calendar", nullptr},
    {"miEde", "tools", nullptr},
    {"miEycl", "view-visible", nullptr},
    {"miEmove1", "go-up", nullptr},
    {"miEmove2", "go-down", nullptr},
    {"miEmove3", "format-indent-less", nullptr},
    {"miEmove4", "format-indent-more", nullptr},
    {"miEfindde", "edit-find", nullptr},
    {"miEex", "x-office-spreadsheet", nullptr},
    {"miEbd", "view-choose", nullptr},
    {"miExj", "search", nullptr},
    {"miEdown", "download", nullptr},
    {"miEfw", "im-user-online", nullptr},
    {"miEvcd", "media-playback-start", nullptr},
    // 子目处理
    {"miEhs", "edit-find-replace", nullptr},
    {"miEhs1", "insert-text", nullptr},
    {"miEhs2", "globe", nullptr},
    {"miEdezh", "merge", nullptr},
    {"miEqx", "document-revert", nullptr},
    {"miEdegcl", "accessories-calculator", nullptr},
    {"miEzdj", "flag", nullptr},
    {"miEhb", "merge", nullptr},
    {"miEdw", "transform-scale", nullptr},
    {"miEbcde", "list-add", nullptr},
    // 定位标签
    {"miEsetbq", "bookmark-new", nullptr},
    {"miEsetbq1", "go-previous", nullptr},
    {"miEsetbq2", "go-next", nullptr},
    // 窗口
    {"miWss", "view-split-top-bottom", nullptr},
    {"miWzy", "view-split-left-right", nullptr},
    {"miWcd", "window-duplicate", nullptr},
    {"miWzc", "window-minimize", nullptr},
    {"miWck", "window", nullptr},
    // 造价工具
    {"Toolvs", "kdiff3", nullptr},
    {"mifjsq", "accessories-calculator", nullptr},
    {"mifgs", "draw-polygon", nullptr},
    {"miHys", "documentation", nullptr},
    {"miffh", "character-set", nullptr},
    {"mifwj", "tools", nullptr},
    {"mifsjf", "format-currency", nullptr},
    {"mifxp", "preferences-desktop-theme", nullptr},
    {"Toolxp1", "preferences-desktop-theme", nullptr},
    {"Toolxp2", "preferences-desktop-theme", nullptr},
    {"Toolxp3", "preferences-desktop-theme", nullptr},
    {"Toolxp4", "preferences-desktop-theme", nullptr},
    // 帮助
    {"miHbz", "help-contents", "F1"},
    {"miHdebz", "documentation", nullptr},
    {"miHjc", "help-hint", nullptr},
    {"miHwz", "internet-web-browser", nullptr},
    {"miHlive", "system-software-update", nullptr},
    {"miHabout", "help-about", nullptr},
    {"miHbl", "code-variable", nullptr},
    // 数据维护
    {"middek", "document-edit", nullptr},
    {"midqdk", "view-list-text", nullptr},
    {"midjgk", "view-currency-list", nullptr},
    {"midyhk", "user-identity", nullptr},
    {"midzck", "package", nullptr},
    {"midsbk", "applications-engineering", nullptr},
    {"midjgwj", "folder-documents", nullptr},
    {"midjq", "office-chart-line", nullptr},
    {"midhb", "merge", nullptr},
    {"middown", "download", nullptr},
    {"midxj", "search", nullptr},
    // 造价接口
    {"miFex", "x-office-spreadsheet", nullptr},
    {"miFgj", "document-import", nullptr},
    {"miFhw", "document-import", nullptr},
    {"miFsl", "document-import", nullptr},
    // 取费管理
    {"tooljfadd", "list-add", nullptr},
    {"tooljfdel", "list-remove", nullptr},
    // 工程管理
    {"Toolnew", "folder-new", nullptr},
    {"Toolnew1", "format-indent-more", nullptr},
    {"Toolnewgc", "document-new-from-template", nullptr},
    {"Toolnewsm", "document-edit", nullptr},
    {"Toolcopy", "edit-copy", nullptr},
    {"Toolpase", "edit-paste", nullptr},
    {"Tooldel", "edit-delete", nullptr},
    {"Tooldrgc", "document-import", nullptr},
    {"Toolname", "document-properties", nullptr},
};

// The groups of each band: the tools that begin a group after the first.
struct Groups {
    const char* band;
    // Unused places are filled with null, which dressLayout skips. popEdit already uses all nine,
    // so a tenth group there needs a larger array.
    const char* starts[9];
};
// Groups belong to a band, not to a tool: miHbz begins a group in barbz but not in popHelp. A band
// without a row here gets no separators.
const Groups kGroups[] = {
    {"popFile", {"miFdc", "miFxmgl", "miFyy", "file1", "miFExit"}},
    {"popEdit", {"miEopen", "miECut", "miEbq", "miEfb", "miEtzzj", "miEzjs", "miEsortqd", "miEcgjs", "miEde"}},
    {"popWindows", {"miWck"}},
    {"popfzgl", {"mifjsq", "mifxp"}},
    {"popHelp", {"miHjc", "miHabout"}},
    {"popdegl", {"midjgwj", "middown"}},
    {"barTable", {"miEundo", "miEmove1", "miEfb", "miEfindde", "miExj"}},
    {"barbz", {"miHbz"}},
    {"popde", {"miEdegcl", "miEbcde"}},
    {"popsj", {"miFgj", "miFsl"}},
    {"popgcgl", {"Toolcopy", "Tooldel", "Tooldrgc"}},
};

// Pictures, keys and groups into the layout.
void dressLayout(QList<Band>& bands) {
    // The hash keeps pointers into kLooks rather than copies, which works because that table lives
    // as long as the program. With two rows of one name the later would win.
    QHash<QString, const ToolLook*> looks;
    for (const ToolLook& l : kLooks) looks.insert(QString::fromLatin1(l.tool), &l);
    for (Band& b : bands) {
        QStringList starts;
        for (const Groups& g : kGroups)
            if (b.name == QLatin1String(g.band))
                for (const char* t : g.starts)
                    if (t) starts << QString::fromLatin1(t);
        for (ToolInstance& t : b.tools) {
            // Set before the kind test below, so entries of the menu bar and the status band get a
            // definite value too.
            t.groupstart = starts.contains(t.name);
            if (b.kind == BandKind::MenuBar || b.kind == BandKind::StatusBar) continue;
            // A tool without a row gives null here and keeps its empty picture and keys. miFopen,
            // for example, gets document-open and no shortcut, while miFnew gets document-new and
            // Ctrl+N in both popFile and barTable.
            if (const ToolLook* l = looks.value(t.name)) {
                t.icon = QString::fromLatin1(l->icon);
                if (l->keys) t.shortcut = QString::fromLatin1(l->keys);
            }
        }
    }
}

// A short name for the many captions below. QStringLiteral builds the string at compile time and
// accepts only a literal, so a variable cannot be passed. The macro is removed again after
// makeLayout to keep the one-letter name out of the rest of the code.
#define T QStringLiteral

// The order of the bands carries meaning: BarModel::tool returns the first instance it meets. For
// miFnew that is the one in popFile with the tooltip 新建工程, not the one in barTable with 新建项目文件.
// Moving a band can thus change what callers read for a tool when they name no band.
QList<Band> makeLayout() {
    QList<Band> b;
    b << band("mnuMain", BandKind::MenuBar, T("菜单"),
              {sub("mnuFile", T("工程(&F)"), "popFile"), sub("mnuEdit", T("编辑(&E)"), "popEdit"),
               sub("mnudegl", T("数据维护(&X)"), "popdegl"), sub("munsj", T("造价接口(&S)"), "popsj"),
               sub("mnufzgl", T("造价工具(&G)"), "popfzgl"), sub("mnuwindows", T("窗口(&W)"), "popWindows"),
               sub("mnuHelp", T("帮助(&H)"), "popHelp")});
    // miFopenfile here and miFopen in barTable are two commands, not one: a state set for one does
    // not reach the other. The five file tools start hidden with bare numbers as captions, and
    // setpath stores a path with each.
    b << band("popFile", BandKind::Popup, T("工程"),
              {tool("miFnew", T("新建"), T("新建工程")),
               tool("miFopenfile", T("打开")),
               tool("miFSave", T("保存"), T("保存"), D),
               tool("miFSaveAs", T("另存为..."), T("另存文件"), D),
               tool("miFdc", T("生成招标文件"), {}, H),
               tool("miFdcwj", T("生成预算文件"), {}, H),
               tool("miFdcbs", T("导出广东省电子评标文件(XML)"), {}, H),
               tool("miFxmgl", T("工程项目管理"), {}, H),
               tool("miFjdgl", T("工程进度管理")),
               tool("miFrar", T("自动检测及修复文件"), {}, H),
               tool("miFyy", T("引用工程造价文件"), T("引用文件"), D),
               tool("miFmb", T("更换工程计价模板"), T("选择模板"), D),
               tool("mifycl", T("工程设置选项"), {}, D),
               tool("file1", T("1"), {}, H),
               tool("file2", T("2"), {}, H),
               tool("file3", T("3"), {}, H),
               tool("file4", T("4"), {}, H),
               tool("file5", T("5"), {}, H),
               tool("miFExit", T("退出系统(&E)"))});
    // One command may read differently in two bands: miEfb is 插入注释行 here and 插入分部 in barTable. A
    // caption given through set() would overwrite both, so a text meant for one band has to go
    // through setinband().
    b << band("popEdit", BandKind::Popup, T("编辑"),
              {tool("miEundo", T("撤消"), T("撤消单元格修改"), D),
               tool("miEopen", T("打开(&O)"), T("打开"), H),
               tool("miEbc", T("保存为(&B)"), T("保存为"), H),
               tool("miECut", T("剪切(&T)"), T("剪切"), D),
               tool("miECopy", T("复制(&C)"), T("复制"), D),
               tool("miEPaste", T("粘贴(&P)"), T("粘贴"), D),
               sub("miEbq", T("定位标签"), "popbq", H),
               tool("miEfb", T("插入注释行"), {}, H),
               tool("miEgc", T("插入子项"), {}, H),
               tool("miEqd", T("插入清单"), {}, H),
               tool("miEinsert", T("插入子目"), T("插入"), D),
               tool("miEzc", T("插入主材"), {}, H),
               tool("miESB", T("插入设备"), {}, H),
               tool("miEDelete", T("删除(&D)"), T("删除"), D),
               tool("miEtzzj", T("工程造价调整"), {}, H),
               tool("miEysjs", T("自动统计工地运输定额"), {}, H),
               tool("miEgjjs", T("自动统计钢筋制作子目"), {}, H),
               tool("miEzcjs", T("自动根据主材生成子目"), {}, H),
               tool("miEzjs", T("汇总计算"), T("汇总计算"), D),
               tool("miEsortqd", T("重新排列清单编码"), {}, H),
               tool("miEsort", T("按章节自动进行排序"), {}, H),
               tool("miEcgjs", T("统一设置超高降效高度"), {}, H),
               tool("miEazgcf", T("统一设置安装增加费"), {}, H),
               tool("miEcljs", T("统一材机价差系数调整"), {}, H),
               tool("miEclby", T("材料二次搬运费"), {}, D),
               tool("miEtzhyt", T("统一调整商品砼<->普通砼"), {}, H),
               tool("miEbaths", T("统一批量换算"), {}, H),
               tool("miEjl", T("统一配合比换算"), {}, H),
               tool("miEtzgcl", T("统一调整工程量"), {}, H),
               tool("miEgq", T("统一设置子目所属工期"), {}, H),
               sub("miEde", T("子目处理"), "popde", H),
               tool("miEjdgl", T("工程进度管理")),
               tool("miEycl", T("列显示/隐藏"), {}, H)});
    b << band("popWindows", BandKind::Popup, T("窗口"),
              {tool("miWss", T("窗口（上下）排列")), tool("miWzy", T("窗口（左右）排列")),
               tool("miWcd", T("窗口（层叠）排列")), tool("miWzc", T("窗口（最小化）排列")),
               tool("miWck", T("窗口"))});
    b << band("popfzgl", BandKind::Popup, T("造价工具"),
              {tool("Toolvs", T("文件对审对比管理")), tool("mifjsq", T("表达式计算器")),
               tool("mifgs", T("图形工程量")), tool("miHys", T("预算手册速查")),
               tool("miffh", T("工程特殊符号")), tool("mifwj", T("五金手册速查")),
               tool("mifsjf", T("勘察及设计费计算")), sub("mifxp", T("设置界面样式"), "popcd")});
    b << band("popHelp", BandKind::Popup, T("帮助"),
              {tool("miHbz", T("软件使用帮助")), tool("miHdebz", T("定额及清单说明")),
               tool("miEvcd", T("软件学习教程")), tool("miHjc", T("最新软件信息")),
               tool("miHwz", T("访问澄枫软件网站")), tool("miHlive", T("在线软件升级")),
               tool("miHabout", T("关于澄枫软件"))});
    b << band("popdegl", BandKind::Popup, T("定额管理"),
              {tool("middek", T("定额库维护"), T("编辑定额库")), tool("midqdk", T("清单库维护")),
               tool("midjgk", T("材机库维护")), tool("midyhk", T("用户材料维护")),
               tool("midzck", T("装材库维护"), {}, H), tool("midsbk", T("设备库维护"), {}, H),
               tool("midjgwj", T("管理价格文件")), tool("midjq", T("加权价格文件")),
               tool("midhb", T("合并价格文件")), tool("middown", T("下载材料信息价文件")),
               tool("midxj", T("在线材料询价"))});
    // Start states are those of the instance and can differ between bands. miEsort is hidden but
    // enabled in popEdit, and hidden and disabled here, so making it visible everywhere leaves the
    // toolbar button grey until it is enabled as well.
    b << band("barTable", BandKind::Toolbar, T("表格"),
              {tool("miFnew", T("新建"), T("新建项目文件")),
               tool("miFopen", T("打开"), T("打开项目文件")),
               tool("miFSave", T("保存"), T("保存项目"), D),
               tool("miFview", T("预览"), T("预览"), D),
               tool("miEundo", T("撤消"), T("撤消单元格修改"), D),
               tool("miECut", T("剪切"), T("剪切"), D),
               tool("miECopy", T("复制"), T("复制"), D),
               tool("miEPaste", T("粘贴"), T("粘贴"), D),
               tool("miEmove1", T("向上移动"), T("向上移动"), H),
               tool("miEmove2", T("向下移动"), T("向下移动"), H),
               tool("miEmove3", T("向上一级"), T("向上一级"), H),
               tool("miEmove4", T("向下一级"), T("向下一级"), H),
               tool("miEfb", T("插入分部"), T("插入分部项目"), H),
               tool("miEqd", T("插入清单"), T("插入清单项目"), H),
               tool("miEinsert", T("插入"), T("插入子目"), D),
               tool("miEDelete", T("删除"), T("删除子目"), D),
               tool("miEfindde", T("定位子目"), T("展开或缩放目录"), H),
               tool("miEsort", T("排序"), T("分部分项排序"), HD),
               tool("miEex", T("导出Excel"), T("导出标准Excel格式"), HD),
               tool("miEzjs", T("汇总计算"), T("重新汇总计算当前工程"), D),
               tool("miEbd", T("标   底"), T("选择计价方式"), D),
               tool("miExj", T("材料询价"), T("最新最全材料查阅平台,一查就知")),
               tool("miEdown", T("下载价材"), T("下载材料信息价文件")),
               tool("miEfw", T("在线服务支持"), T("在线进行软件咨询及服务")),
               tool("miEvcd", T("软件学习教程"), T("请在使用前先学习软件教程"))});
    // The combo functions below look for their tools in this band by its name, so renaming it cuts
    // them off. A combo's caption is not its choice: text and items start empty and are filled
    // through setcombotext and setcombolist.
    b << band("barStatus", BandKind::StatusBar, T("状态栏"),
              {status("comqdk", ToolKind::Combo, T("选择清单库"), T("在此更换清单库"), H),
               status("comdek", ToolKind::Combo, T("选择定额库"), T("在此更换定额库")),
               status("PrgBar1", ToolKind::Host), status("text", ToolKind::Label),
               status("text1", ToolKind::Label)});
    // The window commands stand here as well as in popWindows, so a change made through set()
    // shows in both places.
    b << band("barbz", BandKind::Toolbar, T("帮助"),
              {tool("miWss", T("窗口（上下）排列")), tool("miWzy", T("窗口（左右）排列")),
               tool("miWcd", T("窗口（层叠）排列")), tool("miWzc", T("窗口（最小化）排列")),
               tool("miHbz", T("帮助"), T("软件使用帮助")), tool("miHbl", T("宏变量"), T("宏变量说明")),
               tool("miHwz", T("网站"))});
    b << band("popde", BandKind::Popup, T("子目处理"),
              {tool("miEhs", T("子目标准换算")), tool("miEhs1", T("子目加\"换\"字")),
               tool("miEhs2", T("外海及内海换算"), {}, H), tool("miEdezh", T("定额组合"), {}, H),
               tool("miEqx", T("恢复为标准定额")), tool("miEdegcl", T("子目工程量计算")),
               tool("miEzdj", T("子目设为暂定子目")), tool("miEhb", T("合并相同定额编号")),
               tool("miEdw", T("定额单位->1个单位")), tool("miEbcde", T("补充为定额或材料"), T("补充定额"))});
    // miFex is the one import that starts disabled; the other three can be used from the start.
    // The double backslash in a caption shows as a single one.
    b << band("popsj", BandKind::Popup, T("带区13"),
              {tool("miFex", T("导入EXCEL电子表格数据..."), {}, D),
               tool("miFgj", T("导入电力造价[2005发变电版]BWEPC文件...")),
               tool("miFhw", T("导入电力造价[2002\\2006版]Prj文件")),
               tool("miFsl", T("导入算量软件数据...."))});
    b << band("popjfgl", BandKind::Popup, T("取费管理"),
              {tool("tooljfadd", T("增加取费文件")), tool("tooljfdel", T("删除取费文件"))});
    // The last digit of each name is read as a number when the tool is clicked and decides the
    // style, Toolxp1 to Toolxp4 giving 0 to 3. Renaming these tools or changing their digits
    // changes the style they choose.
    b << band("popcd", BandKind::Popup, T("设置菜单样式"),
              {tool("Toolxp1", T("Office2000")), tool("Toolxp2", T("OfficeXP")),
               tool("Toolxp3", T("Office2003")), tool("Toolxp4", T("VisualStudio2005"))});
    b << band("popbq", BandKind::Popup, T("Band16"),
              {tool("miEsetbq", T("设置定位书签")), tool("miEsetbq1", T("上一个书签")),
               tool("miEsetbq2", T("下一个书签"))});
    // No tool of the layout names this band or popjfgl as its submenu, so neither is reached by
    // way of the menu bar.
    b << band("popgcgl", BandKind::Popup, T("工程管理"),
              {tool("Toolnew", T("新建同级项目")), tool("Toolnew1", T("新建下级项目")),
               sub("Toolnewgc", T("新建单位工程"), "popgc"), tool("Toolnewsm", T("创建单位工程编制说明")),
               tool("Toolcopy", T("复制工程")), tool("Toolpase", T("粘贴工程"), {}, D),
               tool("Tooldel", T("删除工程")), tool("Tooldrgc", T("导入工程")), tool("Toolname", T("项目属性"))});
    // Has to come after the last band is added: a band appended later would have no pictures, keys
    // or separators.
    dressLayout(b);
    return b;
}

#undef T

}  // namespace

const QList<Band>& barlayout() {
    // Built on the first call and then kept, so the reference stays valid and later calls cost
    // nothing. The list is const because it is the pattern that reset() returns to.
    static const QList<Band> layout = makeLayout();
    return layout;
}

// QList shares its data until one side writes, so this copy is cheap, and the first change
// detaches it from the start layout, which stays as it was.
BarModel::BarModel() : m_bands(barlayout()) {}

// Every field is back at its start value before the listener is called, so a listener that reads
// the model sees the finished state. It is told of each tool in each band without a comparison
// with the old state, because the whole list was replaced.
void BarModel::reset() {
    m_bands = barlayout();
    m_barstyle = 0;
    m_xplook = false;
    m_projecttoolsoff = false;
    if (m_listener)
        for (const Band& b : m_bands)
            for (const ToolInstance& t : b.tools) m_listener(b.name, t.name);
    // The pair of empty names stands for the style and the XP look, which belong to no single
    // tool.
    changed({}, {});
}

// Null for an unknown name. The pointer leads into the model's own list, so it should be used at
// once and not kept across a change or a reset.
const Band* BarModel::band(const QString& name) const {
    for (const Band& b : m_bands)
        if (b.name == name) return &b;
    return nullptr;
}

// The cast lets the const lookup share find(), which changes no tool. Walking the list through a
// non-const object can still detach it from the shared start layout. A pointer taken earlier from
// band() or tool() may then show the old copy, one more reason not to hold on to such pointers.
const ToolInstance* BarModel::instance(const QString& band, const QString& tool) const {
    return const_cast<BarModel*>(this)->find(band, tool);
}

// The first match in layout order decides, or null when no band has the tool. Where the state may
// differ between bands, ask instance() with the band's name.
const ToolInstance* BarModel::tool(const QString& name) const {
    for (const Band& b : m_bands)
        for (const ToolInstance& t : b.tools)
            if (t.name == name) return &t;
    return nullptr;
}

// Gives the names in layout order: miWss yields popWindows and then barbz. An unknown tool yields
// an empty list, which is what has() tests.
QStringList BarModel::bandsof(const QString& tool) const {
    QStringList out;
    for (const Band& b : m_bands)
        for (const ToolInstance& t : b.tools)
            if (t.name == tool) out << b.name;
    return out;
}

// Both names are compared exactly. Null covers an unknown band as well as a band without the tool,
// so callers cannot tell the two apart.
ToolInstance* BarModel::find(const QString& band, const QString& tool) {
    for (Band& b : m_bands) {
        if (b.name != band) continue;
        for (ToolInstance& t : b.tools)
            if (t.name == tool) return &t;
    }
    return nullptr;
}

// Writes only a value that differs and returns whether it did. Callers pass the news on only after
// true, which keeps a repeated setting from causing needless redraws or a loop between window and
// model. The function is static and tells nobody itself, so a new caller must call changed(). The
// QVariant is converted to the type of the field: for a flag, the string "false" counts as false.
bool BarModel::assign(ToolInstance& t, ToolProperty property, const QVariant& value) {
    switch (property) {
    case ToolProperty::Visible:
        if (t.visible == value.toBool()) return false;
        t.visible = value.toBool();
        return true;
    case ToolProperty::Enabled:
        if (t.enabled == value.toBool()) return false;
        t.enabled = value.toBool();
        return true;
    case ToolProperty::Checked:
        if (t.checked == value.toBool()) return false;
        t.checked = value.toBool();
        return true;
    case ToolProperty::Caption:
        if (t.caption == value.toString()) return false;
        t.caption = value.toString();
        return true;
    case ToolProperty::Tooltip:
        if (t.tooltip == value.toString()) return false;
        t.tooltip = value.toString();
        return true;
    }
    // Reached only by a value outside the enumeration, since each case above returns; it counts as
    // no change.
    return false;
}

// The listener is called once for each instance that really changed. Enabling miFSave at the start
// gives two calls, for popFile and barTable; doing it again gives none. An unknown tool is passed
// over without a word.
void BarModel::set(const QString& tool, ToolProperty property, const QVariant& value) {
    for (Band& b : m_bands)
        for (ToolInstance& t : b.tools)
            if (t.name == tool && assign(t, property, value)) changed(b.name, t.name);
}

void BarModel::setinband(const QString& band, const QString& tool, ToolProperty property, const QVariant& value) {
    // A tool or band that does not exist is skipped.
    if (ToolInstance* t = find(band, tool); t && assign(*t, property, value)) changed(band, tool);
}

// False for a tool that is hidden and also for one that is not in the band; use instance() to tell
// these apart.
bool BarModel::visible(const QString& band, const QString& tool) const {
    const ToolInstance* t = instance(band, tool);
    return t && t->visible;
}

bool BarModel::enabled(const QString& band, const QString& tool) const {
    const ToolInstance* t = instance(band, tool);
    return t && t->enabled;
}

void BarModel::apply(const ToolChange& change) {
    // Hide and Show both work on this property and so set only the value; Caption replaces the two
    // together.
    ToolProperty property = ToolProperty::Visible;
    QVariant value;
    switch (change.kind) {
    case ToolChange::Kind::Hide:
        value = false;
        break;
    case ToolChange::Kind::Show:
        value = true;
        break;
    case ToolChange::Kind::Caption:
        property = ToolProperty::Caption;
        value = change.caption;
        break;
    }
    // An empty band name means the tool in every band, not a band without a name.
    if (change.band.isEmpty())
        set(change.tool, property, value);
    else
        setinband(change.band, change.tool, property, value);
}

// Applied in list order, so for two entries on the same tool and property the later one holds.
void BarModel::apply(const QList<ToolChange>& changes) {
    for (const ToolChange& c : changes) apply(c);
}

// An empty result can mean that nothing is chosen or that there is no such combo.
QString BarModel::combotext(const QString& combo) const {
    const ToolInstance* t = instance(QStringLiteral("barStatus"), combo);
    return t ? t->text : QString();
}

QStringList BarModel::combolist(const QString& combo) const {
    const ToolInstance* t = instance(QStringLiteral("barStatus"), combo);
    return t ? t->items : QStringList();
}

// The text of a combo is no ToolProperty, so the comparison that assign() makes is repeated here.
// The text is not checked against the combo's list; the two are set independently.
void BarModel::setcombotext(const QString& combo, const QString& text) {
    ToolInstance* t = find(QStringLiteral("barStatus"), combo);
    if (!t || t->text == text) return;
    t->text = text;
    changed(QStringLiteral("barStatus"), combo);
}

void BarModel::setcombolist(const QString& combo, const QStringList& items) {
    ToolInstance* t = find(QStringLiteral("barStatus"), combo);
    if (!t || t->items == items) return;
    t->items = items;
    changed(QStringLiteral("barStatus"), combo);
}

// Like set(), this reaches each instance and reports only those whose path differs.
void BarModel::setpath(const QString& tool, const QString& path) {
    for (Band& b : m_bands)
        for (ToolInstance& t : b.tools)
            if (t.name == tool && t.path != path) {
                t.path = path;
                changed(b.name, t.name);
            }
}

// Unlike the tool setters this reports even an unchanged value, and it does not check the range.
void BarModel::setbarstyle(int style) {
    m_barstyle = style;
    changed({}, {});
}

void BarModel::setxplook(bool on) {
    m_xplook = on;
    changed({}, {});
}

// Runs inside the setter, after the new value is stored, so the listener can read the model
// straight away. Without a listener the change is kept and nobody is told.
void BarModel::changed(const QString& band, const QString& tool) {
    if (m_listener) m_listener(band, tool);
}

// Created on the first call; every caller shares this object, and with it the one listener it can
// hold.
BarModel& mainbars() {
    static BarModel model;
    return model;
}

}  // namespace gj::app

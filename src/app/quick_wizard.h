#pragma once
// The quick wizard's create tab as data (快速向导, 新建): loading it from the
// region database and the wizard's text files, the chain library -> project
// list -> region that fills the choices, and making a new project from a
// template. The window (forms/frmxd) shows this state and calls these steps.
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "app/open_project.h"
#include "app/wizard_choices.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
class WindowSlots;
}  // namespace gj::project

namespace gj::app {

struct ProductConfig;

inline const QString kWizardCaption = QStringLiteral("快速向导");
inline const QString kUntitledProject = QStringLiteral("未命名工程");
inline const QString kProjectExists = QStringLiteral("新建的工程名称已经存在！");
inline const QString kNoTemplate = QStringLiteral("新建的工程,没有相关模板文件！");
inline const QString kListReplacesItems =
    QStringLiteral("所选模板已有工程内容，套用项目目录将替换这些内容。是否套用项目目录？");
inline const QString kBadProjectName =
    QStringLiteral("项目名称不能含有\"\\\"、\"/\"、\"..\"或控制字符,请重新输入！");
// Load step 12; the product name goes between the two halves.
QString nolibrarywarning(const QString& productname);

// One item of the project-list view ListV1(3).
struct ProjectListItem {
    QString name;   // 名称
    QString name1;  // 名称1: a second list, or "1"
    bool mark06 = false;  // names holding "06" carry an icon of their own
};

// The controls of the create tab and the status combos it fills.
struct WizardState {
    // Pricing options Optsz(0..6): 决算 概算 预算 报价 招标 投标 标底.
    std::array<QString, 7> optcaption{QStringLiteral("决算"), QStringLiteral("概算"), QStringLiteral("预算"),
                                      QStringLiteral("报价"), QStringLiteral("招标"), QStringLiteral("投标"),
                                      QStringLiteral("标底")};
    std::array<bool, 7> optvisible{};
    int option = 5;
    QString banner = QStringLiteral("专注为你提供最好的电力造价软件......");
    QString voltagelabel = QStringLiteral("容量及电压:");  // Label1(3)
    QString provincelabel = QStringLiteral("选择省份:");   // Label1(1)

    // Visibility from the product flags.
    bool listsvisible = true;     // ListV1(3) (flag 0 hides it)
    bool voltagevisible = true;   // Combo1(2)
    bool provincevisible = true;  // Combo1(0)
    bool taxvisible = true;       // Combo1(3)
    bool materialvisible = true;  // Combo1(1)
    bool transportvisible = true; // Combo1(5)

    QStringList libraries;  // ListV1(1)
    int library = -1;
    QList<ProjectListItem> projectlists;  // ListV1(3)
    int projectlist = -1;
    // The user clicked the selected list; the one the wizard selects first
    // is only offered.
    bool projectlistchosen = false;
    QStringList templates;  // Combo1(4)
    QString templatetext;
    // The user chose the template (browsed to it or picked it from the
    // box): a list or a region chosen afterwards keeps it. Another library
    // gives the template back to the wizard.
    bool templatechosen = false;
    QStringList regions;  // Combo1(0)
    QString regiontext;
    QStringList classes;  // Combo1(2)
    QString classtext;
    QString classtag;     // the whole FYFILE lb text
    // The caption Label1(3) shows beside Combo1(2): a box that lists the
    // template's classes (一类, 二类 ...) says so, 工程类别:, where the
    // configured caption names capacity and voltage; a box of capacities
    // and voltages (or of nothing) keeps the configured caption.
    QString voltagecaption() const {
        const bool classlist = !classes.isEmpty() && std::all_of(classes.cbegin(), classes.cend(), [](const QString& c) {
            return c.contains(QStringLiteral("类"));
        });
        return classlist && !voltagelabel.contains(QStringLiteral("类")) ? QStringLiteral("工程类别:") : voltagelabel;
    }
    // VAT rate offered: 9 %, the general method. The shipped prices are
    // tax-exclusive (除税价), which only the general method charges on; the
    // simple method's 3 % would need tax-inclusive prices, so it is not
    // offered (a rate can still be typed). The old business-tax rates
    // 3.41 / 3.35 / 3.22 are no longer charged.
    QStringList taxitems{QStringLiteral("9")};
    QString taxtext = QStringLiteral("9");
    QStringList materials;  // Combo1(1)
    QString materialtext;
    QStringList transportitems{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    QString transporttext = QStringLiteral("0");
    // The chosen template's own equipment transport rate, as the box was
    // filled with it: only another figure typed over it is written.
    QString transportshown = QStringLiteral("0");
    QString name;  // Text1(0)
    bool okenabled = false;

    // Status combos and the price-file wizard.
    QStringList comdek;
    QString comdektext;
    QStringList comqdk;
    QString comqdktext;

    // Remembered values.
    QString history;      // 浏览 as read
    QStringList folders;  // the folder box's history, first = start folder
    QString startfolder;
    QString bidder;    // defaultbidder
    QString preparer;  // defaultpreparer
    std::optional<int> xp;

    QString selectedlibrary() const { return library >= 0 && library < libraries.size() ? libraries[library] : QString(); }
    const ProjectListItem* selectedlist() const {
        return projectlist >= 0 && projectlist < projectlists.size() ? &projectlists[projectlist] : nullptr;
    }
};

// The pricing mode of an option: 4 -> 1 (招标), 5 -> 2 (投标), else 3.
int pricingmodefor(int option);
// The template text names the specialty: 变电, 发电 or 送电, the last of
// them found in that order; empty when none.
QString specialtyof(const QString& templatetext);

class QuickWizard {
public:
    QuickWizard(QString programfolder, db::Database* systemdb);

    WizardState& state() { return m_state; }
    const WizardState& state() const { return m_state; }
    QString programfolder() const { return m_home; }
    db::Database* systemdb() const { return m_systemdb; }

    // Load steps 2, 3 and 5 to 12 (fonts and the recovery dialog are the
    // window's). Returns false when the library list is empty: the warning
    // of step 12 has been shown and loading ended.
    bool load(const ProductConfig& config, const QString& regioncode, const QString& productname);
    bool loaded() const { return m_loaded; }

    // The choice chain.
    void chooselibrary(int index);
    // byuser: a click in the list, which chooses it; the wizard's own
    // selection of the first list only offers it.
    void chooseprojectlist(int index, bool byuser = false);
    void chooseregion();
    // The template box's text changed (chosen from its list or browsed):
    // the library whose template rows name it is selected, and the
    // transport rate box shows the template's rate.
    void choosetemplate(const QString& text);
    // A click of Optsz(i) while the window is visible.
    void chooseoption(int index);
    // The create tab as the wizard offers it each time it is shown: the
    // selected library chosen again (its first list offered, not chosen;
    // its template; the template's transport rate) and the tax rate
    // offered; nothing the user clicked or typed the last time is kept.
    void restart();

    // Paths the wizard works with.
    QString templatefolder() const;
    QString libraryfolder() const;
    // The template a text names: a chosen full path as it is, a plain
    // title inside 模板文件; empty when the text is neither.
    QString templatepath(const QString& text) const;
    // The rate script applied after creation; empty when the region is not
    // a plain name.
    QString ratescriptpath() const;
    // The region class c of creation step 5.
    QString regionclass() const;

    // Creating a project (OK on the create tab).
    enum class CreateOutcome { Opened, NotOpened, BadName, Exists, NoTemplate, CopyFailed };
    struct CreateResult {
        CreateOutcome outcome = CreateOutcome::NotOpened;
        QString target;
        QString regionclass;
        int pricingmode = 0;
        OpenGcResult open;
    };
    struct CreateHooks {
        project::WindowSlots* windows = nullptr;
        // Opens the target (opengcfile).
        std::function<OpenGcResult(const QString& path)> open;
        // The wizard is hidden before the project opens.
        std::function<void()> hide;
    };
    CreateResult create(const QString& folder, const CreateHooks& hooks);

    // The remembered choices as the window holds them now.
    RememberedChoices remembered(const QString& history, int barstyle) const;

    // The equipment transport rate of a template (fee file 30's 设备运杂费
    // row), as the template stores it; empty when it has none.
    QString templatetransportrate(const QString& templatetext) const;
    // Whether the chosen project list would replace rows the template
    // already holds in the sheet the list fills.
    bool listreplacesitems(const QString& templatefile) const;

private:
    void consultregion(const QString& listname);
    void showtemplaterate();
    QString m_home;
    db::Database* m_systemdb = nullptr;
    WizardState m_state;
    bool m_loaded = false;
};

// chedek(file): "OK" when the file opens as a quota library (its table deb
// is there), "" otherwise; the file is released at once. Our libraries
// carry no password.
QString chedek(const QString& file);

// Rows creation writes into the new project (step 6), on its database.
struct CreationValues {
    int pricingmode = 2;
    QString templatetext;
    QString classtext;   // Combo1(2)
    QString classtag;
    QString voltagelabel;
    QString regionclass;  // c
    QString material;
    QString library;
    bool writeprojectlist = false;
    QString projectlist;  // 名称|名称1
    QString name;
    QString optioncaption;
    QString bidder;
    QString preparer;
    std::optional<double> tax;        // only when shown and a number
    std::optional<double> transport;  // likewise
};
void writecreationrows(db::Database& db, const CreationValues& v);

}  // namespace gj::app

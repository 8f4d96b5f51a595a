#pragma once
// Survey and design fees of power projects (勘察及设计费计算).
//
// The survey fee (勘察费) follows the complexity of the project: the grades
// of the complexity factors give a grade pair, the base price is
// interpolated between the two grades by the score sum, multiplied per
// design stage by the physical quantity and the chosen adjustment
// coefficients, and raised by a preparation fee. The design fee (设计费)
// follows the project's cost: the design amount (by default the unit's
// direct costs, equipment and commissioning) is placed in the table of fee
// bases and interpolated, and a list of fee items whose formulas refer to
// each other as F<row> turns it into the fee.
//
// Every intermediate result is a formula text the user can read and type
// over, and its value rounded to 2 decimals (halves to even). The shipped
// tables come from the design-fee database dl.sjk of the program folder,
// opened read-only.
//
// DesignFeeSheet is the working state of the window Frmsjf without the
// window: its five tables as grids, its text boxes, the values it shows and
// the chains of recalculation the window's events run. It restores itself
// from a project's settings rows and stores itself into them, so every part
// of it runs without a widget.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "calc/expression_parser.h"
#include "platform/grid/grid_data.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

inline const QString kDesignFeeFile = QStringLiteral("dl.sjk");
inline const QString kNoDesignFeeFile = QStringLiteral("对不起,没有找到勘察设计费文件!");
inline const QString kStoreDesignFees = QStringLiteral("是否生成勘察设计费!");
inline const QString kAboveDesignBase =
    QStringLiteral("工程设计额超过设计费基价表的最高计费额，请输入工程设计收费基数。");
inline const QString kDesignFeesNotStored = QStringLiteral("勘察设计费未能保存：");
// The power types of the type box.
inline const QStringList kPowerTypes = {QStringLiteral("1-火电"), QStringLiteral("2-变电"), QStringLiteral("3-送电")};
inline const QString kGrades = QStringLiteral("I|II|III|IV|V");
inline const QString kSubtotal = QStringLiteral("小计");
inline const QString kDefaultDesignAmount = QStringLiteral("zjf+jzjf+sbf+jsbf+tshj");

// ---- the calculation's own rules ----

// A value as the window shows it: rounded to 2 decimals, halves to even.
double round2(double value);
// A number written into a formula text (plain, no trailing zeros).
QString numbertext(double value);
// The value of a formula by the window's parser; nothing when it cannot be
// evaluated (an unknown name, a division by zero, a syntax error).
std::optional<double> evaluate(calc::ExpressionParser& parser, const QString& text);

// The grades I … V of the complexity rows give the pair of grades the base
// price is interpolated between; rows without one of them do not count.
struct GradePair {
    QString lower;
    QString upper;
};
GradePair gradepair(const QStringList& grades);
// P0: the base price interpolated by the score sum s between the lower
// (ll at score sl) and the upper grade (lu at su).
QString interpolatedbase(double ll, double lu, double sl, double su, double s);
// P1 after B1 changed: an empty text or a plain number becomes B1; a text
// holding B2's previous value gets B1 in its place (first occurrence);
// anything else stays.
QString nextp1(const QString& p1, const QString& previousb2, const QString& b1);
// P4 or P5 of a stage with base price b and quantity q: the coefficients of
// the stage's list and the independent terms (each "+b*q*c").
QString stageformula(double b, double q, const QStringList& coefficients, const QString& independent);
// P10 for the design amount x in the table of (计费额, 收费基价) rows, and the
// rows (1-based) the window selects; no P10 when x lies above every row.
struct DesignBaseChoice {
    std::optional<QString> p10;
    int firstrow = -1;
    int lastrow = -1;
};
DesignBaseChoice designbaseformula(double x, const QList<std::pair<double, double>>& table);

// The 13 fee items a project without stored ones starts with: 序号,
// 项目名称, 计算基数, 金额.
const QList<std::array<const char*, 4>>& defaultfeeitems();

// ---- the window's working state ----

class DesignFeeSheet {
public:
    // Columns of the tables.
    enum ComplexityCol { kCatId = 0, kNumber = 1, kCategory = 2, kGrade = 3, kFactor = 4, kScore = 5, kCatKey = 6 };
    enum BaseCol { kBaseCaption = 0, kBaseId = 1, kBaseNote = 2, kLowerCol = 3, kUpperCol = 4 };
    enum CoefCol { kChosen = 0, kWork = 1, kCoef = 2, kPrelim = 3, kDrawing = 4, kBasis = 5, kIndependent = 6,
                   kGlobal = 7, kRemark = 8 };
    enum FeeCol { kFeeRow = 0, kFeeNumber = 1, kFeeName = 2, kFeeFormula = 3, kFeeAmount = 4 };
    // The text boxes Text1(0) … Text1(13).
    enum Box { P0 = 0, P1, Q1, Q2, P4, P5, P6, P7, P8, P9, P10, Capacity, SurveyTotal, DesignTotal };

    DesignFeeSheet();
    ~DesignFeeSheet();
    DesignFeeSheet(const DesignFeeSheet&) = delete;
    DesignFeeSheet& operator=(const DesignFeeSheet&) = delete;

    // Where the tables and the design amount come from: the open design-fee
    // database, and the project window whose unit the window works for
    // (nullptr: no project is open; the window only calculates).
    void setsources(db::Database* feedatabase, project::ProjectSession* session);
    project::ProjectSession* project() const { return m_project; }
    // A project counts as open when its window holds a saved project file:
    // only then is the window's state read from and written to it.
    bool projectopen() const;

    // Grid1(0) … Grid1(4).
    grid::GridData complexity;
    grid::GridData baseprice;
    grid::GridData coefficients;
    grid::GridData designbase;
    grid::GridData feeitems;
    // Text1(0) … Text1(13).
    std::array<QString, 14> text;
    // The values shown beside the formulas (D is also the last fee item).
    double B1 = 0, B2 = 0, A1 = 0, A2 = 0, E = 0, R = 0, K = 0, X = 0, D = 0;
    std::optional<double> J;
    int powertype = 1;
    QString powertypetext = kPowerTypes.first();
    QStringList prepclasses;
    QString prepclass;
    double prepratio = 0;
    QString basetag;       // the chosen 说明 of the base price table
    QString designparts;   // the values of zjf, jzjf, sbf+jsbf and tshj
    QString notice;        // what the window says about the design amount
    bool surveyticked = false;  // 本工程需计取勘察费
    bool designticked = false;  // 本工程需计取设计费

    // ---- the chains ----
    void loadtypetables();
    void surveybaseprice(const QString& note);
    void stageamounts();
    void preparationfee();
    void designbasestep();
    void jfromp10();
    void feeitemsstep();

    // ---- the window's events ----
    // A click on a power type; a text without "-" does nothing.
    void choosepowertype(const QString& choice);
    void chooseprepclass(const QString& choice);
    // A text box left with a changed text.
    void boxchanged(int box);
    // Whether a cell of the complexity table may be edited, and the
    // drop-down list it offers.
    bool complexityeditable(int row, int col) const;
    QString complexitylist(int row, int col) const;
    void complexityedited(int row, int col);
    void basepriceedited(int row, int col);
    void coefficientsedited();
    void feeitemedited(int row, int col);
    // The rows of the complexity table above 小计.
    int factorrows() const;

    // ---- the state kept in the project ----
    // Restores the window from the project's settings rows (defaults when a
    // row is missing); without a project only loads power type 1.
    void restore();
    // Writes the window's state into the project, the unit's 勘察费 and
    // 设计费 variables and the window's formula values, and recalculates
    // the fee table the project window shows. One transaction; false (and
    // nothing written) when the project cannot take it.
    bool store(QString* error = nullptr);

private:
    // The capacity the project was made for (容量及电压 up to its first
    // "|"): the default preparation class and 说明 of the base prices.
    QString projectcapacity() const;
    QStringList complexitygrades() const;
    double scoresum() const;
    void resumscores();
    void setvalue(double& value, const QString& formula);
    void showdesignparts();
    void setdefaultfeeitems();
    QString complexitytext() const;
    QString coefficientstext() const;
    void restorecomplexity(const QString& stored);
    void restorecoefficients(const std::optional<QString>& stored);

    db::Database* m_fees = nullptr;
    project::ProjectSession* m_project = nullptr;
    calc::ExpressionParser m_parser;
};

}  // namespace gj::tools

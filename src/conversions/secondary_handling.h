#pragma once
// Secondary material handling (材料二次搬运): quota items whose quantity is the
// weight of certain materials used in the unit. The window's quota library
// keeps, in cljs, the handling quota codes with the materials each carries
// (density xs and loss sl per material; a material belongs to one handling
// code at most) and in degl the vertical-transport variants (a handling code
// tz is priced by quota deh1 instead). The compute sums the current unit's
// consumption of those materials (direct and through mixes) and sets the
// quantity of the first item of each handling code in sheets 1 and 10.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// A code of the library with its name (deb.deh / mc, cjb.cjid / mc).
struct CodedName {
    QString code;
    QString name;
    QString item() const { return code + QLatin1Char('\\') + name; }
    bool operator==(const CodedName&) const = default;
};

enum class HandlingAdd {
    Nothing,       // no code typed (or no current quota for a material)
    Added,
    NotInLibrary,  // 定额号不正确! / 材料编号不正确!
    Exists,        // 增加的定额已存在! / 增加的材料已存在!
    NotNumber,     // a density or loss that is not a number
};

// The handling tables of a quota library, through a writable connection of
// its own (the window's connection stays as it is). Values typed by the user
// are bound, codes checked against the library's deb and cjb.
class HandlingLibrary {
public:
    // Opens the library file; isOpen() tells whether that worked.
    explicit HandlingLibrary(const QString& path);
    // The window's quota library.
    explicit HandlingLibrary(const project::ProjectSession& session);
    ~HandlingLibrary();
    HandlingLibrary(const HandlingLibrary&) = delete;
    HandlingLibrary& operator=(const HandlingLibrary&) = delete;

    bool isOpen() const;
    // cljs can be read.
    bool hastables() const;
    // 创建: cljs and degl with their fields; false when they cannot be made
    // (they exist already, the file is read-only).
    bool createtables();

    // One entry per handling code in code order, named from its first row.
    QList<CodedName> quotas() const;
    // The tz of the degl rows of the first handling code (order deh, tz).
    QStringList variants() const;
    // deh1 of the code's first row (order cjid); empty when none.
    QString relatedcode(const QString& quota) const;
    // The material rows of a handling code, in material order.
    QList<CodedName> materials(const QString& quota) const;
    // The density ("1" when empty) and loss of a material row.
    struct Factors {
        QString density = QStringLiteral("1");
        QString loss;
    };
    Factors factors(const QString& quota, const QString& material) const;

    // Edits in place; a text that is not a number stores nothing.
    bool setdensity(const QString& quota, const QString& material, const QString& text);
    bool setloss(const QString& quota, const QString& material, const QString& text);
    void setrelated(const QString& quota, const QString& text);
    // Renames a handling code (all its rows, with the library's name) or a
    // material of one code; nullopt, and nothing changed, when the library
    // lacks the new code.
    std::optional<CodedName> renamequota(const QString& quota, const QString& code);
    std::optional<CodedName> renamematerial(const QString& quota, const QString& material, const QString& code);

    HandlingAdd addquota(const QString& code, CodedName* added = nullptr);
    HandlingAdd addmaterial(const CodedName& quota, const QString& code, const QString& density, const QString& loss,
                            CodedName* added = nullptr);
    void deletequota(const QString& quota);
    // The material goes from every handling code.
    void deletematerial(const QString& material);

    // Library names; nullopt when the code is not there.
    std::optional<QString> quotaname(const QString& code) const;
    std::optional<QString> materialname(const QString& code) const;

    db::Database& database();

private:
    // field is xs or sl.
    bool setfactor(const QString& field, const QString& quota, const QString& material, const QString& text);

    std::unique_ptr<db::Database> m_db;
};

struct HandlingQuantity {
    QString code;    // library code of the item (tjb.debh)
    double quantity = 0;
    qint64 item = 0;  // the item that got it; 0 when the unit has none
    int sheet = 0;    // its sheet (1 or 10)
};

// 计算: the current unit's consumption of every handled material (item
// quantity × consumption × coefficient, plus the components of mixes by
// their cjphb proportions) × density × loss (an empty density counts 1
// whatever the loss, an empty loss 1) summed per handling code, each code
// once. With a vertical-transport variant, each degl row of that tz gives its
// deh1 the plain consumption of deh's materials. Each quantity goes to the
// first item of its code in sheets 1 and 10 of the unit (lowest id), which
// is marked for repricing; the sheets that got quantities are rolled up and
// the resource summary is marked stale. Nothing else of the project (the
// resource summary's work tables included) is touched.
QList<HandlingQuantity> computehandling(project::ProjectSession& session, HandlingLibrary& library,
                                        const QString& variant);

}  // namespace gj::conversions

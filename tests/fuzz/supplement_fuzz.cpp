// Supplementary quotas and materials (导入 in the quota library window's
// 补充定额 chapter and in the price library window's 补充材料 chapter) from
// any file: the import copies what the other library's supplementary
// chapter holds into the open library or refuses with a message, the open
// library whole either way. Both windows work on a copy of the shipped
// library, opened once; each input's import is taken back afterwards. The
// other file is only read and keeps nothing beside it.
#include "fuzz_support.h"
#include "libraries/quota_library_window.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "prices/price_library_window.h"

using namespace gj;

namespace {

const qint64 kSupplementQuotas = 43;                    // deSYB.id of 补充定额
const QString kSupplementMaterials = QStringLiteral("011000000");  // cjsyb.sybid of 补充材料

struct Windows {
    QTemporaryDir folder;
    QString library;
    std::unique_ptr<libraries::QuotaLibraryWindow> quotas;
    std::unique_ptr<prices::PriceLibraryWindow> materials;
    QString chosen;

    Windows() {
        fuzz::application();
        const QString home = qEnvironmentVariable("GUJIA_HOME");
        files::ProgramFolder::setHome(home);
        ui::setPrompter(std::make_unique<fuzz::QuietPrompter>(ui::Answer::Yes, ui::Answer::Cancel));
        library = folder.filePath(QStringLiteral("演示建筑装饰定额.dde"));
        if (!QFile::copy(QDir(home).filePath(QStringLiteral("定额文件/演示建筑装饰定额.dde")), library))
            fuzz::fail("the shipped quota library", __FILE__, __LINE__, home);
        QFile(library).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        quotas = std::make_unique<libraries::QuotaLibraryWindow>(home);
        materials = std::make_unique<prices::PriceLibraryWindow>(home);
        if (!quotas->dkdek(library) || !materials->dkdek(library))
            fuzz::fail("the shipped quota library opens", __FILE__, __LINE__, library);
        quotas->showchapter(kSupplementQuotas);
        materials->selectchapter(kSupplementMaterials);
        if (!quotas->importenabled() || !materials->importenabled())
            fuzz::fail("the supplementary chapters offer 导入", __FILE__, __LINE__, library);
        quotas->choosesupplementfile = [this] { return chosen; };
        materials->choosesupplementfile = [this] { return chosen; };
    }

    // Runs one window's import inside a transaction taken back afterwards.
    template <class F>
    void takenback(db::Database& d, F&& import) {
        const int before = d.scalar(QStringLiteral("SELECT count(*) FROM deb")).toInt() +
                           d.scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt();
        {
            db::Transaction outer(d);
            fuzz::told("导入", import);
            outer.rollback();
        }
        const int after = d.scalar(QStringLiteral("SELECT count(*) FROM deb")).toInt() +
                          d.scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt();
        FUZZ_CHECK(after == before, QString::number(after - before));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Windows* w = new Windows;
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("补充定额.dde"));
    w->chosen = copy.path();
    w->takenback(*w->quotas->database(), [&] { w->quotas->importsupplement(); });
    w->quotas->showchapter(kSupplementQuotas);
    w->takenback(*w->materials->database(), [&] { w->materials->importsupplement(); });
    w->materials->selectchapter(kSupplementMaterials);
    FUZZ_CHECK(w->quotas->isopen() && w->materials->isopen(), w->library);
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")

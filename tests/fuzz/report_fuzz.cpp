// Report templates (.vxbb, JSON of the program's report engine, from the
// report folder or kept in a project) and report schemes (.vxfa, an SQLite
// file with a project's catalogue bb) on any bytes: a template reads or is
// refused with a message naming it; a scheme replaces the catalogue of a
// project or changes nothing (told when it fails part-way). The file is only
// read and keeps nothing beside it.
#include "empty_project.h"
#include "fuzz_support.h"
#include "reports/engine/report_template.h"
#include "reports/report_tree.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    db::Database* project = &fuzz::emptyproject();
    const QByteArray bytes = fuzz::bytes(data, size);
    reports::TemplateError error;
    if (!reports::readtemplate(bytes, QStringLiteral("报表"), &error))
        FUZZ_CHECK(!error.message.isEmpty(), QString());
    {
        const fuzz::ScratchCopy file(bytes, QStringLiteral("报表.vxbb"));
        reports::TemplateError fileerror;
        if (!reports::readtemplatefile(file.path(), &fileerror)) FUZZ_CHECK(!fileerror.message.isEmpty(), file.path());
        file.check();
    }
    {
        const fuzz::ScratchCopy scheme(bytes, QStringLiteral("方案.vxfa"));
        const int before = project->scalar(QStringLiteral("SELECT count(*) FROM bb")).toInt();
        const bool replaced = reports::importreportscheme(*project, scheme.path());
        if (!replaced)
            FUZZ_CHECK(project->scalar(QStringLiteral("SELECT count(*) FROM bb")).toInt() == before, scheme.path());
        project->execute(QStringLiteral("DELETE FROM bb"));
        scheme.check();
    }
    return 0;
}

FUZZ_WARM_UP("{}")

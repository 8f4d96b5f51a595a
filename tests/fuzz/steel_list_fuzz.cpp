// importsteellist's own texts on any bytes, brought into the open project:
// a steel-bar list (.vxgj, entries "code\quantity" mapped through
// 钢筋配置.gj) and a library's script (<quota library>.sys: sections,
// passwords, tables and conditions run as one SELECT on a copy of a table).
// Each adds rows or passes over what it cannot use, with a message; the
// project goes back as it was after each input.
#include "exchange/takeoff/takeoff_text.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const QByteArray bytes = fuzz::bytes(data, size);
    {
        const fuzz::ScratchCopy list(bytes, QStringLiteral("钢筋.vxgj"));
        window.run([&](project::ProjectSession& s) { (void)exchange::importsteellist(s, window.home(), list.path()); });
        list.check();
    }
    // The input as the library's script, over a takeoff database named by
    // any section: the script itself (no database: its opening is refused).
    const QString script = QDir(window.home()).filePath(window.session().quotalibname + QStringLiteral(".sys"));
    {
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    window.run([&](project::ProjectSession& s) { (void)exchange::importsteellist(s, window.home(), script); });
    QFile::remove(script);
    return 0;
}

FUZZ_WARM_UP("#sys\r\n\r\n@t\r\nA1-5\\where 1\\0\r\n")

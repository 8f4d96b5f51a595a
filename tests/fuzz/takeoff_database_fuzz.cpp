// A takeoff program's database (.qfmd, .qfnb, .qfrt) brought into the open
// project on any file: the target's question and the rows of a kind (one
// of the two by the input's hash), inserted through the row engine, or a
// refusal with a message; and the same file read through a library's
// script (.sys) of importsteellist. The file is only read; the project goes
// back as it was after each input.
#include "exchange/takeoff/takeoff_database.h"
#include "exchange/takeoff/takeoff_text.h"
#include "window_fuzz.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TemplateWindow& window = fuzz::templatewindow();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("教学楼.qfmd"));
    // One kind of rows an input, by its hash.
    const int kind = fuzz::way(data, size, 2) == 0 ? 1 : 3;
    window.run([&](project::ProjectSession& s) {
        const exchange::TakeoffTarget target =
            exchange::takeofftarget(&s, copy.path(), kind, window.home(), nullptr, {});
        if (target.go) (void)exchange::importtakeoffrows(s, copy.path(), kind, window.home());
    });
    // The library's script names a section for this file and its tables.
    const QString script = QDir(window.home()).filePath(window.session().quotalibname + QStringLiteral(".sys"));
    {
        QFile f(script);
        if (f.open(QIODevice::WriteOnly))
            f.write("#教学楼\r\n\r\n@分部分项\r\nA1-5\\where lbid = 3\\9\r\nA1-6\\select gcl from 分部分项\\0\r\n");
    }
    window.run([&](project::ProjectSession& s) { (void)exchange::importsteellist(s, window.home(), copy.path()); });
    QFile::remove(script);
    copy.check();
    return 0;
}

FUZZ_WARM_UP("")

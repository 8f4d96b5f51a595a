// Word templates and page files (.htm of rich text: 打开 on a page's band,
// a text node's page in 用户报表 or at a stored path) on any bytes: each is
// read up to its limit or refused with the file named, laid out as the
// page box lays it out, and its fields filled as a viewed page fills them.
// The file is only read.
#include <QTextDocument>

#include "fuzz_support.h"
#include "project/info_pages.h"

using namespace gj;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::application();
    const fuzz::ScratchCopy copy(data, size, QStringLiteral("封面.htm"));
    QString error;
    const std::optional<QString> page = project::readpagefile(copy.path(), &error);
    if (!page) {
        FUZZ_CHECK(error.contains(QFileInfo(copy.path()).fileName()), error);
    } else {
        // A text node's page at a stored path reads the same text.
        const QString shown = project::pagetext(project::InfoPage{QStringLiteral("01"), QStringLiteral("封面"),
                                                                  copy.path(), {}, {}, {}},
                                                {}, 1);
        FUZZ_CHECK(shown == *page, copy.path());
        const QList<QPair<QString, QString>> values = {
            {QStringLiteral("gcmc"), QStringLiteral("演示工程")},
            {QStringLiteral("zzj"), QStringLiteral("1,234.56")},
            {QStringLiteral("<#"), QStringLiteral("#>")},
        };
        for (const project::UnknownField unknown :
             {project::UnknownField::Keep, project::UnknownField::Remove, project::UnknownField::Blanks}) {
            QTextDocument doc;
            if (Qt::mightBeRichText(*page))
                doc.setHtml(*page);
            else
                doc.setPlainText(*page);
            (void)project::fillfields(doc, values, unknown);
            (void)doc.toHtml();
        }
    }
    copy.check();
    return 0;
}

FUZZ_WARM_UP("<p>工程 <b>&lt;#gcmc#&gt;</b> 造价 &lt;#zzj#&gt;</p>")

#pragma once
// One body for the spreadsheet import's readers (.xls, .xlsx, .csv, .dbf and
// a database): the file, copied under the ending that picks the reader, opens
// or is refused with a message; every table it lists reads or is refused
// with a message, its rows as wide as the table; the copy stays unchanged.
#include "exchange/spreadsheet/import_sources.h"
#include "fuzz_support.h"
#include "platform/db/table_source.h"

namespace gj::fuzz {

// One table of the source reads or is refused with a message, its rows as
// wide as the table.
inline void checktable(const exchange::DataSource& source, const QString& name) {
    QString error;
    const std::optional<exchange::DataTable> table = source.read(name, &error);
    if (!table) {
        FUZZ_CHECK(!error.isEmpty(), name);
        return;
    }
    // Every row reads back as wide as the table: it holds no more cells
    // (read without padding each one out, which a sparse table of a
    // million empty rows would make the check's own cost).
    const qsizetype width = std::max<qsizetype>(table->colcount, table->fields.size());
    FUZZ_CHECK(table->rows.widest() <= width, name);
    for (qsizetype r = 0; r < table->rows.size(); ++r) FUZZ_CHECK(table->rows.cellcount(r) <= width, name);
}

inline void checktables(const exchange::DataSource& source) {
    for (const QString& name : source.tables()) checktable(source, name);
}

inline void readspreadsheet(const std::uint8_t* data, std::size_t size, const QString& name) {
    const ScratchCopy copy(data, size, name);
    {
        QString error;
        const std::unique_ptr<exchange::DataSource> source = exchange::DataSource::open(copy.path(), &error);
        if (source)
            checktables(*source);
        else
            FUZZ_CHECK(!error.isEmpty(), copy.path());
    }
    copy.check();
}

}  // namespace gj::fuzz

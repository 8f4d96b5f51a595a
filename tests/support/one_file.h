#pragma once
// A file dialog that answers every question with one path (empty: the user
// cancels) and records what each dialog asked.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/common/shared_procedures.h"

namespace gj::test {

class OneFile : public common::FileChooser {
public:
    explicit OneFile(QString path) : m_path(std::move(path)) {}
    QString choose(Mode mode, const QString&, const QString& folder, const QString& title,
                   const QString& filter) override {
        modes << mode;
        folders << folder;
        titles << title;
        filters << filter;
        return m_path;
    }
    QList<Mode> modes;
    QStringList folders, titles, filters;

private:
    QString m_path;
};

}  // namespace gj::test

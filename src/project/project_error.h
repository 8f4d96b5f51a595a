#pragma once
// Failures of the project-file code. message() is the text shown to the
// user, detail() the engine's or the file system's own words, if any.
#include <QString>

#include "platform/common/user_error.h"

namespace gj::project {

class ProjectError : public common::UserError {
public:
    explicit ProjectError(const QString& message, const QString& detail = {})
        : common::UserError(message, detail) {}
};

}  // namespace gj::project

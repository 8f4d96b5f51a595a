#pragma once
// Failures of the project-file code. message() is the text shown to the user.
#include <QString>
#include <stdexcept>

namespace gj::project {

class ProjectError : public std::runtime_error {
public:
    explicit ProjectError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace gj::project

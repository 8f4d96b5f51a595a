#pragma once
// A failure the user is told of: message() says in Chinese what did not
// work and names the user's file; detail() keeps the technical words (the
// database engine's, the file system's), shown only as the message box's
// details. The database layer's and the project files' failures are such
// errors; ui::tellfailure shows one.
#include <QString>
#include <stdexcept>

namespace gj::common {

class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message, const QString& detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

}  // namespace gj::common

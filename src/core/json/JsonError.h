#pragma once

#include <QString>

#include <stdexcept>

namespace pendril {

// A JSON document or record that cannot be read or written; the message says what and where.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const QString& message);
    QString message() const;
};

} // namespace pendril

/*
 * Carries a level and a text as a copyable QObject; copies and assignments take over those two
 * values and leave the QObject part alone.
 */
#include "common/desktop/ErrorObject.h"

namespace Quorvane::error {

ErrorObject::ErrorObject(QObject* parent) : QObject(parent) {}

ErrorObject::ErrorObject(ErrorLevel level, const QString& text, QObject* parent)
    : QObject(parent), level_(level), text_(text) {}

// The copy has no parent, whatever the source's parent is.
ErrorObject::ErrorObject(const ErrorObject& other)
    : QObject(nullptr), level_(other.level_), text_(other.text_) {}

ErrorObject& ErrorObject::operator=(const ErrorObject& other) {
    level_ = other.level_;
    text_ = other.text_;
    return *this;
}

ErrorObject::~ErrorObject() = default;

}  // namespace Quorvane::error

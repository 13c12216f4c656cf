#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

namespace Quorvane::error {

// One log line on its way to the log panel (the hub's ShowLogMessage).
class ErrorObject : public QObject {
    Q_OBJECT

public:
    using ErrorLevel = std::uint8_t;

    explicit ErrorObject(QObject* parent = nullptr);
    ErrorObject(ErrorLevel level, const QString& text, QObject* parent = nullptr);
    // Copied member by member: the record travels by value through queued signals.
    ErrorObject(const ErrorObject& other);
    ErrorObject& operator=(const ErrorObject& other);
    ~ErrorObject() override;

    ErrorLevel GetLevel() const { return level_; }
    void SetLevel(ErrorLevel level) { level_ = level; }
    const QString& GetText() const { return text_; }
    void SetText(const QString& text) { text_ = text; }

private:
    ErrorLevel level_ = 0;
    QString text_;
};

}  // namespace Quorvane::error

Q_DECLARE_METATYPE(Quorvane::error::ErrorObject)

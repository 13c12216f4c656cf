#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

namespace Quorvane::primitive {

class Primitive;

// One tool's display primitives on their way to the views; copies share the primitives.
class PrimitiveObject : public QObject {
    Q_OBJECT

public:
    explicit PrimitiveObject(QObject* parent = nullptr);
    PrimitiveObject(const PrimitiveObject& other);
    PrimitiveObject& operator=(const PrimitiveObject& other);
    ~PrimitiveObject() override;

    QVector<std::shared_ptr<Primitive>> primitives;
    // The tool's run-time GUID.
    QString id;
};

}  // namespace Quorvane::primitive

Q_DECLARE_METATYPE(Quorvane::primitive::PrimitiveObject)

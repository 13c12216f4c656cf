/*
 * Gives a QObject the copy operations that its metatype declaration needs; a copy starts without a
 * parent, and assignment leaves the target's parent alone.
 */
#include "command/PrimitiveObject.h"

namespace Quorvane::primitive {

PrimitiveObject::PrimitiveObject(QObject* parent) : QObject(parent) {}

PrimitiveObject::PrimitiveObject(const PrimitiveObject& other)
    : QObject(nullptr), primitives(other.primitives), id(other.id) {}

PrimitiveObject& PrimitiveObject::operator=(const PrimitiveObject& other) {
    primitives = other.primitives;
    id = other.id;
    return *this;
}

PrimitiveObject::~PrimitiveObject() = default;

}  // namespace Quorvane::primitive

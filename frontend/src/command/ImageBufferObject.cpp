#include "command/ImageBufferObject.h"

namespace Quorvane::command {

ImageBufferObject::ImageBufferObject(QObject* parent) : QObject(parent) {}

ImageBufferObject::ImageBufferObject(const ImageBufferObject& other)
    : QObject(nullptr),
      image_bytes(other.image_bytes),
      display_colours(other.display_colours),
      value_1(other.value_1),
      value_2(other.value_2),
      value_3(other.value_3),
      bytes_per_pixel(other.bytes_per_pixel),
      width(other.width),
      height(other.height),
      light_points(other.light_points) {}

ImageBufferObject& ImageBufferObject::operator=(const ImageBufferObject& other) {
    if (this != &other) {
        image_bytes = other.image_bytes;
        display_colours = other.display_colours;
        value_1 = other.value_1;
        value_2 = other.value_2;
        value_3 = other.value_3;
        bytes_per_pixel = other.bytes_per_pixel;
        width = other.width;
        height = other.height;
        light_points = other.light_points;
    }
    return *this;
}

ImageBufferObject::~ImageBufferObject() = default;

}  // namespace Quorvane::command

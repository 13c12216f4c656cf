#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::command {

// A point of the laser line found in a camera image.
struct LightPoint {
    std::uint8_t value_b = 0;
    std::uint8_t value_a = 0;
    float y = 0;
    // Column position in pixels.
    float x = 0;
};

// One camera image on its way to the image view. Copies share the image
// bytes (they are not changed once shown) and copy the rest.
class ImageBufferObject : public QObject {
    Q_OBJECT

public:
    explicit ImageBufferObject(QObject* parent = nullptr);
    ImageBufferObject(const ImageBufferObject& other);
    ImageBufferObject& operator=(const ImageBufferObject& other);
    ~ImageBufferObject() override;

    std::shared_ptr<std::vector<std::uint8_t>> image_bytes;
    // Filled by the image view: three values per image byte.
    std::vector<float> display_colours;
    // The sensor's advanced material setting, in the order it sends them.
    std::uint32_t value_1 = 0;
    std::uint32_t value_2 = 0;
    std::uint32_t value_3 = 0;
    std::uint32_t bytes_per_pixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<LightPoint> light_points;
};

}  // namespace Quorvane::command

Q_DECLARE_METATYPE(Quorvane::command::ImageBufferObject)

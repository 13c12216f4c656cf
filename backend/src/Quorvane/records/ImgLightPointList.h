#pragma once

// The image points of one camera record, kept as one array per field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace Quorvane::scan {

// One light-line point in image coordinates.
struct ImgLightPoint {
    float x = 1e9f;  // image column (a whole number)
    float y = 1e9f;  // sub-pixel image row of the line centre
    std::uint8_t brightness = 0;
    std::uint8_t width = 0;  // image rows in the peak
};

// The points of one camera record as plain arrays of columns, rows,
// brightness and widths: the only storage of the points, so the arrays a
// reader takes can never disagree with the points it reads. Points are read
// by value and changed only through the list's own members.
//
// The list also says whether it is a column walk: one point per column,
// columns rising, every entry a point. Only the parse that writes such a
// list sets it (through Written); every other change drops it.
class ImgLightPointList {
public:
    // The arrays run on this many "no point" entries past the last point
    // (columns and rows 1e9, brightness and width 0): vector loops may read
    // whole groups of lanes past the end.
    static constexpr std::size_t kSlack = 16;

    // Reading by value, in list order.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ImgLightPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ImgLightPoint;

        const_iterator() = default;
        const_iterator(const ImgLightPointList* list, std::size_t at) : list_(list), at_(at) {}
        ImgLightPoint operator*() const { return (*list_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const ImgLightPointList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using value_type = ImgLightPoint;
    using size_type = std::size_t;

    ImgLightPointList() = default;
    // `count` "no point" entries.
    explicit ImgLightPointList(std::size_t count) { resize(count); }
    ImgLightPointList(const std::vector<ImgLightPoint>& points) {
        Reserve(points.size());
        for (const ImgLightPoint& point : points) {
            push_back(point);
        }
    }
    ImgLightPointList(std::initializer_list<ImgLightPoint> points)
        : ImgLightPointList(std::vector<ImgLightPoint>(points)) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Entry i (below size()).
    ImgLightPoint operator[](std::size_t i) const {
        ImgLightPoint point;
        point.x = columns_[i];
        point.y = rows_[i];
        point.brightness = brightness_[i];
        point.width = widths_[i];
        return point;
    }
    ImgLightPoint front() const { return (*this)[0]; }
    ImgLightPoint back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    std::vector<ImgLightPoint> ToVector() const { return {begin(), end()}; }

    // A moved-from list is empty.
    ImgLightPointList(const ImgLightPointList&) = default;
    ImgLightPointList& operator=(const ImgLightPointList&) = default;
    ImgLightPointList(ImgLightPointList&& other) noexcept
        : columns_(std::move(other.columns_)),
          rows_(std::move(other.rows_)),
          brightness_(std::move(other.brightness_)),
          widths_(std::move(other.widths_)),
          size_(std::exchange(other.size_, 0)),
          column_walk_(std::exchange(other.column_walk_, false)) {
        other.Forget();
    }
    ImgLightPointList& operator=(ImgLightPointList&& other) noexcept {
        if (this != &other) {
            columns_ = std::move(other.columns_);
            rows_ = std::move(other.rows_);
            brightness_ = std::move(other.brightness_);
            widths_ = std::move(other.widths_);
            size_ = std::exchange(other.size_, 0);
            column_walk_ = std::exchange(other.column_walk_, false);
            other.Forget();
        }
        return *this;
    }
    ~ImgLightPointList() = default;

    // The fields of every point, in list order, each followed by kSlack
    // "no point" entries.
    const float* columns() const { return columns_.empty() ? kNoPoints : columns_.data(); }
    const float* rows() const { return rows_.empty() ? kNoPoints : rows_.data(); }
    const std::uint8_t* brightness() const { return brightness_.empty() ? kNoLevels : brightness_.data(); }
    const std::uint8_t* widths() const { return widths_.empty() ? kNoLevels : widths_.data(); }

    // One point per column, columns rising, every entry a point.
    bool ColumnWalk() const { return column_walk_; }

    void clear() { resize(0); }
    void reserve(std::size_t count) { Reserve(count); }
    // New entries are "no point" entries.
    void resize(std::size_t count) {
        Reserve(count);
        // Entries past the new end (and new entries) become "no point".
        const std::size_t from = std::min(count, size_);
        const std::size_t to = std::max(count, size_) + kSlack;
        std::fill(columns_.begin() + from, columns_.begin() + to, kNoPoint);
        std::fill(rows_.begin() + from, rows_.begin() + to, kNoPoint);
        std::fill(brightness_.begin() + from, brightness_.begin() + to, 0);
        std::fill(widths_.begin() + from, widths_.begin() + to, 0);
        size_ = count;
        column_walk_ = false;
    }
    void push_back(const ImgLightPoint& point) {
        if (columns_.size() < size_ + 1 + kSlack) {
            Grow(size_ + 1);
        }
        Set(size_, point);
        ++size_;
        // The entry that joins the slack may hold a point an earlier parse left.
        const std::size_t last = size_ + kSlack - 1;
        columns_[last] = kNoPoint;
        rows_[last] = kNoPoint;
        brightness_[last] = 0;
        widths_[last] = 0;
    }
    // Entry i (below size()) becomes point.
    void Set(std::size_t i, const ImgLightPoint& point) {
        columns_[i] = point.x;
        rows_[i] = point.y;
        brightness_[i] = point.brightness;
        widths_[i] = point.width;
        column_walk_ = false;
    }

    // For a parse: the arrays to write up to `count` points into (their
    // entries unspecified until written), then Written with the number of
    // points it wrote from the start, every field of each, and whether they
    // form a column walk.
    struct Fields {
        float* columns;
        float* rows;
        std::uint8_t* brightness;
        std::uint8_t* widths;
    };
    Fields WriteRoom(std::size_t count) {
        column_walk_ = false;
        Reserve(count);
        size_ = 0;
        return {columns_.data(), rows_.data(), brightness_.data(), widths_.data()};
    }
    void Written(std::size_t size, bool columnWalk) {
        Reserve(0);
        size_ = std::min(size, columns_.size() - kSlack);
        std::fill_n(columns_.begin() + size_, kSlack, kNoPoint);
        std::fill_n(rows_.begin() + size_, kSlack, kNoPoint);
        std::fill_n(brightness_.begin() + size_, kSlack, 0);
        std::fill_n(widths_.begin() + size_, kSlack, 0);
        column_walk_ = columnWalk && size_ == size;
    }

    friend bool operator==(const ImgLightPointList& a, const ImgLightPointList& b) {
        if (a.size_ != b.size_) {
            return false;
        }
        for (std::size_t i = 0; i < a.size_; ++i) {
            const ImgLightPoint p = a[i], q = b[i];
            if (p.x != q.x || p.y != q.y || p.brightness != q.brightness || p.width != q.width) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr float kNoPoint = 1e9f;
    // The arrays of a list that has no storage yet (or was moved from).
    static constexpr float kNoPoints[kSlack] = {kNoPoint, kNoPoint, kNoPoint, kNoPoint, kNoPoint, kNoPoint,
                                                kNoPoint, kNoPoint, kNoPoint, kNoPoint, kNoPoint, kNoPoint,
                                                kNoPoint, kNoPoint, kNoPoint, kNoPoint};
    static constexpr std::uint8_t kNoLevels[kSlack] = {};

    // No storage: reads go to the fixed "no point" arrays.
    void Forget() noexcept {
        columns_.clear();
        rows_.clear();
        brightness_.clear();
        widths_.clear();
    }

    // Storage for `count` points and their slack; kept entries stay.
    void Reserve(std::size_t count) {
        if (columns_.size() < count + kSlack) {
            Grow(count);
        }
    }
    void Grow(std::size_t count) {
        const std::size_t room =
            std::max(count, 2 * (columns_.size() > kSlack ? columns_.size() - kSlack : 0)) + kSlack;
        columns_.resize(room, kNoPoint);
        rows_.resize(room, kNoPoint);
        brightness_.resize(room, 0);
        widths_.resize(room, 0);
    }

    std::vector<float> columns_, rows_;
    std::vector<std::uint8_t> brightness_, widths_;
    std::size_t size_ = 0;
    bool column_walk_ = false;
};

}  // namespace Quorvane::scan

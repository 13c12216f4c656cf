#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Quorvane::utility {

// Holds one value of any copyable type, so that every parameter keeps its
// value in the same kind of field and several parameters can share one value
// through a shared pointer to the Any.
class Any {
public:
    class DataBase {
    public:
        virtual ~DataBase() = default;
        virtual std::unique_ptr<DataBase> clone() const = 0;
        virtual const std::type_info& type() const = 0;
    };

    template <class T>
    class Data : public DataBase {
    public:
        explicit Data(T v) : value(std::move(v)) {}
        std::unique_ptr<DataBase> clone() const override { return std::make_unique<Data<T>>(value); }
        const std::type_info& type() const override { return typeid(T); }

        T value;
    };

    Any() = default;
    explicit Any(std::unique_ptr<DataBase> holder) : holder_(std::move(holder)) {}

    // make_unique uses the aligned operator new, so over-aligned values
    // (Eigen's 4-int vectors) get the alignment they need.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Any>>>
    explicit Any(T&& value) : holder_(std::make_unique<Data<std::decay_t<T>>>(std::forward<T>(value))) {}

    Any(const Any&) = delete;
    Any& operator=(const Any&) = delete;

    // Installs the new holder before the previous one is destroyed.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Any>>>
    Any& operator=(T&& value) {
        std::unique_ptr<DataBase> next = std::make_unique<Data<std::decay_t<T>>>(std::forward<T>(value));
        holder_.swap(next);
        return *this;
    }

    bool Empty() const { return holder_ == nullptr; }

    template <class T>
    bool Holds() const {
        return holder_ != nullptr && holder_->type() == typeid(T);
    }

    // Typed access in place. Naming another type than the one held is a
    // programming error and raised, never reinterpreted.
    template <class T>
    T& Get() {
        if (!Holds<T>()) {
            throw std::logic_error(std::string("Any holds no value of type ") + typeid(T).name());
        }
        return static_cast<Data<T>&>(*holder_).value;
    }
    template <class T>
    const T& Get() const {
        return const_cast<Any&>(*this).Get<T>();
    }

    const DataBase* Holder() const { return holder_.get(); }

private:
    std::unique_ptr<DataBase> holder_;
};

}  // namespace Quorvane::utility

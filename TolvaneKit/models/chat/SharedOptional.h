#pragma once
// An optional value kept in a shared, immutable box: copying costs one
// reference count instead of copying the value, which keeps records that
// carry large, rarely present parts small. Reads go through `*` and `->`;
// writes go through `mutate()`, which copies the value first when it is
// shared. Compares by value.

#include <memory>
#include <optional>
#include <utility>

namespace tolvane {

template <class T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value)
        : m_value(std::make_shared<T>(value))
    {
    }
    SharedOptional(T&& value)
        : m_value(std::make_shared<T>(std::move(value)))
    {
    }
    SharedOptional(const std::optional<T>& value)
    {
        if (value) m_value = std::make_shared<T>(*value);
    }
    SharedOptional(std::optional<T>&& value)
    {
        if (value) m_value = std::make_shared<T>(std::move(*value));
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset() { m_value.reset(); }

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    const T& value() const { return *m_value; }
    template <class U> T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    /// The value for writing (a present value is required).
    T& mutate()
    {
        if (m_value.use_count() > 1) m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        if (a.m_value == b.m_value) return true;
        if (!a.m_value || !b.m_value) return false;
        return *a.m_value == *b.m_value;
    }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b)
    {
        if (!a.m_value || !b) return !a.m_value && !b;
        return *a.m_value == *b;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.m_value; }

private:
    std::shared_ptr<T> m_value;
};

} // namespace tolvane

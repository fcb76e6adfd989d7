/*
 * A growable array of trivially copyable values kept in one block from malloc's family. push_back
 * and append grow it through grow, which at least doubles capacity. reserve and shrinkToFit set
 * the capacity exactly through setCapacity, the only place that reallocates or frees. Copies
 * duplicate the elements, and moves swap the three fields.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace wms {

// A growable array of plain values whose storage grows with realloc: a large
// block is remapped instead of copied, and pages not yet written take no
// memory, so filling it to a size not known in advance never holds two copies.
template <typename T> class GrowBuffer {
    // memcpy and realloc move the bytes without constructors, so only trivially copyable types are
    // allowed.
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowBuffer() = default;
    GrowBuffer(const GrowBuffer &other) { *this = other; }
    GrowBuffer(GrowBuffer &&other) noexcept { swap(other); }
    GrowBuffer &operator=(const GrowBuffer &other)
    {
        if (this != &other) {
            // Dropping the old length first lets append reuse this block and copy other's elements
            // into it from the start.
            size_ = 0;
            append(other.data_, other.size_);
        }
        return *this;
    }
    // A swap rather than a release: the moved-from buffer takes this one's old block and frees it
    // in its destructor.
    GrowBuffer &operator=(GrowBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~GrowBuffer() { std::free(data_); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    const T *data() const { return data_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }

    void push_back(T value)
    {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T *values, size_t count)
    {
        if (size_ + count > capacity_)
            grow(size_ + count);
        if (count > 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    void reserve(size_t count)
    {
        if (count > capacity_)
            setCapacity(count);
    }
    void shrinkToFit() { setCapacity(size_); }

private:
    void swap(GrowBuffer &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    // Doubling plus a floor of 64 bytes' worth. For a four-byte T, an empty buffer gets 0*2+16 =
    // 16 slots, then 16*2+16 = 48. For a T over 64 bytes the floor is zero, and the first push
    // gets exactly one slot.
    void grow(size_t needed) { setCapacity(std::max(needed, capacity_ * 2 + 64 / sizeof(T))); }
    void setCapacity(size_t count)
    {
        if (count == capacity_)
            return;
        if (count == 0) {
            std::free(data_);
            data_ = nullptr;
        } else if (void *grown = std::realloc(data_, count * sizeof(T))) {
            data_ = static_cast<T *>(grown);
        } else {
            throw std::bad_alloc();
        }
        capacity_ = count;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace wms

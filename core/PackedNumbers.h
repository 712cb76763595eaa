// PackedNumbers: a list of numbers kept in as few bytes each as its largest
// needs (two, three or four), for the large lists of an index that live as
// long as their catalog.
//
// Thread safety: read-only once assigned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core {

class PackedNumbers {
  public:
    void Assign(const std::vector<uint32_t>& values) {
        uint32_t largest = 0;
        for (uint32_t v : values) largest = v > largest ? v : largest;
        width_ = largest <= 0xFFFF ? 2 : (largest <= 0xFFFFFF ? 3 : 4);
        mask_ = width_ == 4 ? UINT32_MAX : (uint32_t(1) << (8 * width_)) - 1;
        // Room for the last number to be read as four bytes.
        bytes_.assign(values.size() * width_ + 4, 0);
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(bytes_.data() + i * width_, &values[i], width_);
    }
    uint32_t operator[](size_t i) const {
        uint32_t v;
        std::memcpy(&v, bytes_.data() + i * width_, 4);
        return v & mask_;
    }
    size_t MemoryBytes() const { return bytes_.capacity(); }

  private:
    std::vector<uint8_t> bytes_;
    size_t width_ = 4;
    uint32_t mask_ = UINT32_MAX;
};

}  // namespace core

// core/ByteFields.h — the fields of the programs' binary record files: little-endian values
// appended to a file's bytes, and a reader over a whole file read into memory that says
// when the bytes run out, so that a short file is refused instead of read past its end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

template <typename T>
void PutField(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    // False, with the value untouched, when fewer than its bytes are left.
    template <typename T>
    bool Read(T* value) {
        if (Left() < sizeof(T))
            return false;
        std::memcpy(value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // All `count` values or none.
    template <typename T>
    bool ReadArray(T* values, std::size_t count) {
        if (count > Left() / sizeof(T))
            return false;
        if (count)
            std::memcpy(values, bytes_.data() + at_, sizeof(T) * count);
        at_ += sizeof(T) * count;
        return true;
    }
    template <typename T>
    bool ReadArray(std::vector<T>& values, std::size_t count) {
        values.resize(count);
        return ReadArray(values.data(), count);
    }
    // At most `length` bytes: what is left when the file ends first.
    std::string ReadText(std::size_t length) {
        const std::string text(bytes_.substr(at_, length));
        at_ += text.size();
        return text;
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

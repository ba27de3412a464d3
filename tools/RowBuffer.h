#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Text written piece by piece with room made once per row instead of a check per piece: the
// listing writes a hundred thousand rows of some ten pieces each.
class RowBuffer {
public:
    // Room for at least bytes more; what is written stays.
    void reserve(size_t bytes)
    {
        if (buf_.size() - size_ < bytes)
            buf_.resize(size_ + bytes);
    }

    // Only within the room reserved.
    void put(char c)
    {
        assert(buf_.size() > size_);
        buf_[size_++] = c;
    }
    // length bytes from a block readable up to the next multiple of 16 past them, copied 16 at
    // a time into room that holds as much; the bytes past length are written over by what
    // follows. A text copied from earlier in this buffer must start 16 bytes or more back.
    void putWide(const char* from, size_t length)
    {
        const size_t wide = (length + 15) & ~size_t{15};
        assert(buf_.size() - size_ >= wide);
        char* to = buf_.data() + size_;
        assert(from >= to + wide || from + 16 <= to);
        for (size_t i = 0; i < wide; i += 16)
            std::memcpy(to + i, from + i, 16);
        size_ += length;
    }

    // The reserved room for a writer of its own, which then says where it stopped.
    char* room() { return buf_.data() + size_; }
    void commit(char* end)
    {
        assert(end >= room() && end <= buf_.data() + buf_.size());
        size_ = static_cast<size_t>(end - buf_.data());
    }

    std::string_view text() const { return {buf_.data(), size_}; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    std::string buf_;
    size_t size_ = 0;
};

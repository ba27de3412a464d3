#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The records' names, element i the name of record i: every name's bytes in one block of text,
// and a place in it for each. A big file's names cost one allocation and under half the memory of
// a string each, which is what the first window of a big database waits for. A name read from the
// list is a view that lasts until the list is next changed; it is const, so that an assignment to
// it does not compile (set changes a name).
class NameList {
public:
    class const_iterator;

    NameList() = default;
    NameList(std::initializer_list<std::string_view> names);

    size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    const std::string_view operator[](size_t i) const { return {text_.data() + places_[i].offset, places_[i].size}; }
    // operator[] that throws std::out_of_range past the end.
    const std::string_view at(size_t i) const;
    const std::string_view back() const { return (*this)[size() - 1]; }

    const_iterator begin() const;
    const_iterator end() const;

    // Room for as many names as names, of bytes bytes in all, so that reading a file grows nothing;
    // the room is mapped ahead, for a list about to be filled.
    void reserve(size_t names, size_t bytes);
    void push_back(std::string_view name);
    void set(size_t i, std::string_view name);
    void erase(size_t i);
    // Names added at the end are empty.
    void resize(size_t n);
    void assign(size_t n, std::string_view name);
    void clear();

    // Element i becomes what element order[i] was: the names change places, their text stays.
    void reorder(const std::vector<size_t>& order);

    friend bool operator==(const NameList& a, const NameList& b);

private:
    struct Place {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    Place append(std::string_view name);
    // The bytes of text the elements use, each counted as often as it is an element.
    size_t usedBytes() const;
    void dropUnusedWhenMuch();
    void dropUnused();

    std::string text_;
    std::vector<Place> places_;
    size_t unused_ = 0;  // bytes of text_ no name uses any more
};

class NameList::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const NameList* list, size_t i) : list_(list), i_(i) {}

    const std::string_view operator*() const { return (*list_)[i_]; }
    const std::string_view operator[](difference_type n) const { return (*list_)[i_ + static_cast<size_t>(n)]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++i_; return was; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { const_iterator was = *this; --i_; return was; }
    const_iterator& operator+=(difference_type n) { i_ += static_cast<size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= static_cast<size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b)
    {
        return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.i_ < b.i_; }
    friend bool operator>(const const_iterator& a, const const_iterator& b) { return a.i_ > b.i_; }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) { return a.i_ <= b.i_; }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) { return a.i_ >= b.i_; }

private:
    const NameList* list_ = nullptr;
    size_t i_ = 0;
};

inline NameList::const_iterator NameList::begin() const
{
    return {this, 0};
}

inline NameList::const_iterator NameList::end() const
{
    return {this, size()};
}

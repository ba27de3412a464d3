#include "store/NameList.h"

#include "store/MapAhead.h"

#include <limits>
#include <stdexcept>

namespace {

// Text left behind by changed and removed names is given back once it is this much and more than
// the names use: an edit never copies the text of a big list.
constexpr size_t UnusedAllowed = size_t{64} << 10;

}  // namespace

NameList::NameList(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        push_back(name);
}

const std::string_view NameList::at(size_t i) const
{
    if (i >= size())
        throw std::out_of_range("NameList::at");
    return (*this)[i];
}

void NameList::reserve(size_t names, size_t bytes)
{
    reserveMappedAhead(places_, names);
    reserveMappedAhead(text_, bytes);
}

NameList::Place NameList::append(std::string_view name)
{
    if (text_.size() + name.size() > std::numeric_limits<uint32_t>::max()) {
        // name may lie in text_: kept aside before the text moves.
        const std::string kept(name);
        dropUnused();
        if (text_.size() + kept.size() > std::numeric_limits<uint32_t>::max())
            throw std::length_error("NameList: the names are longer than 4 GiB");
        const Place place{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(kept.size())};
        text_ += kept;
        return place;
    }
    const Place place{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(name.size())};
    // Safe when name lies in text_: the old text is freed only after it is copied.
    text_.append(name);
    return place;
}

void NameList::push_back(std::string_view name)
{
    const Place place = append(name);
    places_.push_back(place);
}

void NameList::set(size_t i, std::string_view name)
{
    const Place place = append(name);
    unused_ += places_[i].size;
    places_[i] = place;
    dropUnusedWhenMuch();
}

void NameList::erase(size_t i)
{
    unused_ += places_[i].size;
    places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(i));
    dropUnusedWhenMuch();
}

void NameList::resize(size_t n)
{
    for (size_t i = n; i < places_.size(); ++i)
        unused_ += places_[i].size;
    places_.resize(n, Place{static_cast<uint32_t>(text_.size()), 0});
    if (n == 0) {
        text_.clear();
        unused_ = 0;
    }
}

void NameList::assign(size_t n, std::string_view name)
{
    const std::string kept(name);
    clear();
    places_.reserve(n);
    for (size_t i = 0; i < n; ++i)
        push_back(kept);
}

void NameList::clear()
{
    places_.clear();
    text_.clear();
    unused_ = 0;
}

void NameList::reorder(const std::vector<size_t>& order)
{
    std::vector<Place> places(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        places[i] = places_.at(order[i]);
    places_ = std::move(places);
    // Names no longer among the elements leave their text unused; recounted.
    const size_t used = usedBytes();
    unused_ = text_.size() > used ? text_.size() - used : 0;
}

size_t NameList::usedBytes() const
{
    size_t used = 0;
    for (const Place& place : places_)
        used += place.size;
    return used;
}

void NameList::dropUnusedWhenMuch()
{
    if (unused_ > UnusedAllowed && unused_ > text_.size() / 2)
        dropUnused();
}

void NameList::dropUnused()
{
    std::string text;
    text.reserve(usedBytes());
    for (Place& place : places_) {
        const auto offset = static_cast<uint32_t>(text.size());
        text.append(text_, place.offset, place.size);
        place.offset = offset;
    }
    text_ = std::move(text);
    unused_ = 0;
}

bool operator==(const NameList& a, const NameList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

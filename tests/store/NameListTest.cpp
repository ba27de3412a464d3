#include "store/NameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> contents(const NameList& names)
{
    return {names.begin(), names.end()};
}

}  // namespace

// Every change, the ones that reuse the list's own names included, leaves the list holding what a
// vector of strings would hold after the same changes. Enough names are changed and removed that
// the text they leave behind is given back many times over.
TEST(NameList, holdsAfterEveryChangeWhatAVectorOfStringsWould)
{
    std::mt19937 random(20251214);
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const auto someName = [&] {
        std::string name(pick(300), '\0');
        for (char& c : name)
            c = static_cast<char>(0xC0 + pick(64));
        return name;
    };
    NameList names;
    std::vector<std::string> model;
    for (int step = 0; step < 6000; ++step) {
        const size_t what = model.empty() ? 0 : pick(9);
        SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(what));
        if (what <= 2) {
            const std::string name = someName();
            names.push_back(name);
            model.push_back(name);
        } else if (what == 3) {
            // A name of the list itself, while the text may have to grow.
            const size_t from = pick(model.size());
            names.push_back(names[from]);
            model.push_back(model[from]);
        } else if (what <= 5) {
            const size_t i = pick(model.size());
            const std::string name = someName();
            names.set(i, name);
            model[i] = name;
        } else if (what == 6) {
            const size_t i = pick(model.size());
            const size_t from = pick(model.size());
            names.set(i, names[from]);
            model[i] = std::string(model[from]);
        } else if (what == 7) {
            const size_t i = pick(model.size());
            names.erase(i);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            std::vector<size_t> order(model.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::shuffle(order.begin(), order.end(), random);
            names.reorder(order);
            std::vector<std::string> moved(model.size());
            for (size_t k = 0; k < order.size(); ++k)
                moved[k] = model[order[k]];
            model = std::move(moved);
        }
        ASSERT_EQ(contents(names), model);
    }

    NameList copy = names;
    EXPECT_EQ(copy, names);
    copy.set(0, std::string(copy[0]) + "x");
    EXPECT_FALSE(copy == names);

    names.resize(3);
    names.resize(5);
    model.resize(5);
    model[3] = model[4] = "";
    EXPECT_EQ(contents(names), model);
    EXPECT_THROW(names.at(5), std::out_of_range);
    names.assign(2, names[1]);
    EXPECT_EQ(contents(names), std::vector<std::string>(2, model[1]));
    names.clear();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ((NameList{"\xC0", "", "b"}), (NameList{"\xC0", "", "b"}));
}

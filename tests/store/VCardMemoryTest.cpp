// Reading a contacts file takes memory for the cards it keeps, not for the size of the file nor
// for what one of its lines holds. The program counts every byte it allocates through new, which
// is where the reader's memory comes from.
#include "store/Cp1251.h"
#include "store/VCard.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* counted(void* p)
{
    if (!p)
        throw std::bad_alloc();
    const size_t now = liveBytes += malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void uncounted(void* p)
{
    if (p)
        liveBytes -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t size)
{
    return counted(std::malloc(std::max<size_t>(size, 1)));
}
void* operator new[](size_t size)
{
    return counted(std::malloc(std::max<size_t>(size, 1)));
}
void* operator new(size_t size, std::align_val_t align)
{
    return counted(std::aligned_alloc(static_cast<size_t>(align), (std::max<size_t>(size, 1) + static_cast<size_t>(align) - 1)
                                                                      / static_cast<size_t>(align) * static_cast<size_t>(align)));
}
void* operator new[](size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
void operator delete(void* p) noexcept
{
    uncounted(p);
}
void operator delete[](void* p) noexcept
{
    uncounted(p);
}
void operator delete(void* p, size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, size_t) noexcept
{
    uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    uncounted(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    uncounted(p);
}

namespace {

// The most memory reading the file at path took beyond what was held before, in bytes.
size_t peakOfReading(const std::string& path, ContactsImport& import)
{
    DataTypeV2 data;
    setDefaults(data);
    const size_t before = liveBytes.load();
    peakBytes = before;
    const Result read = readContactsFile(path, data, import);
    EXPECT_TRUE(read) << read.message;
    return peakBytes.load() - before;
}

std::string utf16le(std::string_view ascii)
{
    std::string out;
    out.reserve(ascii.size() * 2);
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

}  // namespace

TEST(VCardMemory, aLineOfMillionsOfParametersCostsNoMoreThanALine)
{
    const TemporaryFolder folder;
    std::string huge = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN";
    for (int i = 0; i < 2'000'000; ++i)
        huge += ";TYPE=x";
    huge += ":Anna\r\nBDAY:1980-03-15\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE;X-A=1;X-B=2:" + std::string(20 << 20, 'a') + "\r\nFN:Ivan\r\nBDAY:1981-04-16\r\nEND:VCARD\r\n";
    const std::vector<std::pair<const char*, std::string>> files = {
        {"UTF-8", huge},
        {"UTF-16", "\xFF\xFE" + utf16le(huge)},
    };
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        const std::string path = folder.write("huge.vcf", bytes);
        ContactsImport import;
        const size_t peak = peakOfReading(path, import);
        // A piece of the file, a line kept, the piece as UTF-8: a few megabytes whatever the file.
        EXPECT_LT(peak, size_t{6} << 20) << peak;
        ASSERT_EQ(import.records.size(), 1u);
        EXPECT_EQ(import.records[0].name, "Ivan");
        EXPECT_EQ(import.tally.skipped[static_cast<size_t>(SkipReason::LineTooLong)], 1u);
    }
}

TEST(VCardMemory, manyCardsCostWhatTheirRecordsCost)
{
    const TemporaryFolder folder;
    constexpr size_t Cards = 200'000;
    std::string bytes;
    for (size_t i = 0; i < Cards; ++i)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + std::to_string(i) + "\r\nBDAY:1980-03-15\r\n"
                 "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(200, 'A') + "\r\nEND:VCARD\r\n";
    const std::string path = folder.write("many.vcf", bytes);
    ContactsImport import;
    const size_t peak = peakOfReading(path, import);
    EXPECT_EQ(import.records.size(), Cards);
    // The file is some 50 MB; each record takes its name, its date and its place in the index.
    EXPECT_LT(peak, (size_t{4} << 20) + Cards * 160) << peak;
}

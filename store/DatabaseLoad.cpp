#include "store/DatabaseLoad.h"

#include "store/DatabaseFile.h"

#include <system_error>
#include <utility>

bool DatabaseUnreadable = false;

FileRead readDatabaseBytes(const std::string& path, std::string& bytes)
{
    return readWholeFile(path, MaxDatabaseSize, bytes);
}

FileRead loadDatabase(const std::string& path, DataTypeV2& data, size_t pieceSize)
{
    setDefaults(data);
    // Read in pieces: a copy of the whole file would cost as much memory again as the records,
    // and the time of touching it.
    DataTypeV2 loaded;
    BaseReadInPieces reader(loaded);
    const FileRead outcome = readFileInPieces(path, MaxDatabaseSize, pieceSize, reader);
    if (outcome.read())
        data = std::move(loaded);
    return outcome;
}

namespace {

DatabaseReadAhead* pendingReadAhead = nullptr;

}  // namespace

DatabaseReadAhead::DatabaseReadAhead(std::string path, std::function<void(const DataTypeV2&)> afterRead)
    : path_(std::move(path)), afterRead_(std::move(afterRead))
{
    if (pendingReadAhead)
        return;
    try {
        reader_ = std::thread([this] {
            try {
                outcome_ = loadDatabase(path_, data_);
                if (outcome_.read() && afterRead_) {
                    try {
                        afterRead_(data_);
                    } catch (...) {
                        // Only a head start: the start-up makes whatever it finds missing.
                    }
                }
            } catch (...) {
                // Thrown where the start-up takes it, as a load of its own would throw.
                failure_ = std::current_exception();
            }
            finished_ = true;
        });
    } catch (const std::system_error&) {
        return;
    }
    pendingReadAhead = this;
}

DatabaseReadAhead::~DatabaseReadAhead()
{
    if (pendingReadAhead == this)
        pendingReadAhead = nullptr;
    if (reader_.joinable())
        reader_.join();
}

bool databaseBeingRead()
{
    return pendingReadAhead && !pendingReadAhead->finished_;
}

FileRead takeDatabase(const std::string& path, DataTypeV2& data, const std::function<void()>& whileReading)
{
    DatabaseReadAhead* ahead = pendingReadAhead;
    if (!ahead || ahead->path_ != path)
        return loadDatabase(path, data);
    if (whileReading && !ahead->finished_)
        whileReading();
    pendingReadAhead = nullptr;
    ahead->reader_.join();
    ahead->taken_ = true;
    if (ahead->failure_)
        std::rethrow_exception(ahead->failure_);
    data = std::move(ahead->data_);
    return std::move(ahead->outcome_);
}

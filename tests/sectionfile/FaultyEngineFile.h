#pragma once
// A file for the engine that fails on purpose: the n-th seek, read, write, lock, unlock or
// close after arming fails (reads and writes either fail outright or transfer half), and the
// opener can refuse read-write opens as a read-only file would. Everything else goes to a
// real file.

#include <functional>
#include <memory>
#include <string>

#include "sectionfile/EngineFile.h"

namespace qv::sectionfile::test {

enum class FaultOp { Seek, SeekEnd, Read, Write, Lock, Unlock, Close };

struct FaultPlan {
    using Match = std::function<bool(std::int64_t position, std::int64_t size)>;
    FaultPlan() = default;
    FaultPlan(FaultOp o, int n = 1, bool shortened = false, Match m = {})
        : op(o), nth(n), shortTransfer(shortened), match(std::move(m)) {}

    FaultOp op = FaultOp::Write;
    int nth = 1;                 // 1: the first matching call of `op` after arming
    bool shortTransfer = false;  // reads and writes: move half the bytes and report that
    // Only calls at this file position (seek target, transfer start, lock start) and of this
    // size (transfer or lock length) count; null counts every call.
    Match match;
};

class FaultController {
  public:
    void arm(FaultPlan plan) {
        plan_ = plan;
        armed_ = true;
        seen_ = 0;
        fired = false;
    }
    void disarm() { armed_ = false; }

    // True when this call is the one to fail (it then disarms).
    bool fail(FaultOp op, std::int64_t position, std::int64_t size) {
        if (!armed_ || op != plan_.op || (plan_.match && !plan_.match(position, size)) ||
            ++seen_ < plan_.nth) {
            return false;
        }
        armed_ = false;
        fired = true;
        firedAt = position;
        firedSize = size;
        return true;
    }
    bool shortTransfer() const { return plan_.shortTransfer; }

    bool refuseReadWrite = false;
    bool refuseAll = false;
    bool fired = false;
    std::int64_t firedAt = -1;
    std::int64_t firedSize = 0;

    EngineFileOpener opener();

  private:
    FaultPlan plan_;
    bool armed_ = false;
    int seen_ = 0;
};

class FaultyEngineFile final : public EngineFile {
  public:
    FaultyEngineFile(std::unique_ptr<EngineFile> inner, FaultController& c)
        : inner_(std::move(inner)), c_(c) {}

    bool seek(std::int64_t offset) override {
        if (c_.fail(FaultOp::Seek, offset, 0)) {
            return false;
        }
        pos_ = offset;
        return inner_->seek(offset);
    }
    bool seekEnd(std::int64_t& end) override {
        if (c_.fail(FaultOp::SeekEnd, -1, 0)) {
            return false;
        }
        bool ok = inner_->seekEnd(end);
        pos_ = end;
        return ok;
    }
    std::int64_t read(void* buffer, std::int64_t size) override {
        return transfer(FaultOp::Read, size,
                        [&](std::int64_t n) { return inner_->read(buffer, n); });
    }
    std::int64_t write(const void* buffer, std::int64_t size) override {
        return transfer(FaultOp::Write, size,
                        [&](std::int64_t n) { return inner_->write(buffer, n); });
    }
    platform::LockResult lock(std::int64_t start, std::int64_t length,
                              const platform::LockWait* wait) override {
        if (c_.fail(FaultOp::Lock, start, length)) {
            return platform::LockResult::Busy;
        }
        return inner_->lock(start, length, wait);
    }
    bool unlock(std::int64_t start, std::int64_t length) override {
        if (c_.fail(FaultOp::Unlock, start, length)) {
            return false;
        }
        return inner_->unlock(start, length);
    }
    bool close() override {
        if (c_.fail(FaultOp::Close, -1, 0)) {
            return false;
        }
        return inner_->close();
    }

  private:
    template <typename Fn>
    std::int64_t transfer(FaultOp op, std::int64_t size, Fn&& fn) {
        std::int64_t at = pos_;
        if (c_.fail(op, at, size)) {
            if (!c_.shortTransfer() || size < 2) {
                return -1;
            }
            std::int64_t got = fn(size / 2);
            pos_ += got > 0 ? got : 0;
            return got;
        }
        std::int64_t got = fn(size);
        pos_ += got > 0 ? got : 0;
        return got;
    }

    std::unique_ptr<EngineFile> inner_;
    FaultController& c_;
    std::int64_t pos_ = 0;
};

inline EngineFileOpener FaultController::opener() {
    return [this](const std::string& path, FileAccess access,
                  platform::ShareMode sharing) -> std::unique_ptr<EngineFile> {
        if (refuseAll || (refuseReadWrite && access != FileAccess::ReadOnly)) {
            return nullptr;
        }
        auto inner = openPosixEngineFile(path, access, sharing);
        if (!inner) {
            return nullptr;
        }
        return std::make_unique<FaultyEngineFile>(std::move(inner), *this);
    };
}

}  // namespace qv::sectionfile::test

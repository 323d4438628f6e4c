#include "sectionfile/BatchIndex.h"

#include <algorithm>

namespace qv::sectionfile {
namespace {

constexpr int kKeyAt = 20;  // offset of the key field in an entry

const char* keyOf(const BatchIndex::Item& item) {
    return reinterpret_cast<const char*>(item.raw + kKeyAt);
}

// The first item of the run whose key is not smaller than `key`.
std::vector<BatchIndex::Item>::const_iterator lowerBound(const std::vector<BatchIndex::Item>& run,
                                                         const char* key) {
    return std::lower_bound(run.begin(), run.end(), key,
                            [](const BatchIndex::Item& item, const char* k) {
                                return compareKeys(keyOf(item), k) < 0;
                            });
}

}  // namespace

std::size_t BatchIndex::runFor(const char* key) const {
    std::size_t lo = 0, hi = runs_.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (compareKeys(keyOf(runs_[mid].back()), key) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

BatchIndex::Lookup BatchIndex::find(const char* key) const {
    Lookup result;
    const std::size_t r = runFor(key);
    for (std::size_t i = 0; i < r; ++i) {
        result.less += static_cast<std::int32_t>(runs_[i].size());
    }
    if (r == runs_.size()) {
        return result;
    }
    const std::vector<Item>& run = runs_[r];
    auto at = lowerBound(run, key);
    result.less += static_cast<std::int32_t>(at - run.begin());
    if (at != run.end() && compareKeys(keyOf(*at), key) == 0) {
        result.item = &*at;
    }
    return result;
}

void BatchIndex::insert(const Item& item) {
    if (runs_.empty()) {
        // The first item makes the first run; no run is ever left empty, since runFor reads
        // the last key of each.
        runs_.emplace_back();
        runs_.back().reserve(2 * kRun);
        runs_.back().push_back(item);
        size_ = 1;
        return;
    }
    // A key above every pending one joins the last run.
    const std::size_t r = std::min(runFor(keyOf(item)), runs_.size() - 1);
    std::vector<Item>& run = runs_[r];
    run.insert(lowerBound(run, keyOf(item)), item);
    ++size_;
    if (run.size() >= 2 * kRun) {
        std::vector<Item> upper;
        upper.reserve(2 * kRun);
        upper.assign(run.begin() + kRun, run.end());
        run.resize(kRun);
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(upper));
    }
}

void BatchIndex::clear() {
    runs_.clear();
    size_ = 0;
}

}  // namespace qv::sectionfile

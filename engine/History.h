#pragma once
// A record of the most recent entries of something that happens all run
// long (host calls, ...): at most `keep` entries stay, the oldest going first,
// so hours of play cost the same memory as a minute. Entries are numbered
// from 0 over the whole run; a number is a cursor for Since().
#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

template <class T>
class History {
public:
    explicit History(size_t keep) : keep_(keep ? keep : 1) {}

    void push_back(T entry) {
        kept_.push_back(std::move(entry));
        if (kept_.size() > keep_) kept_.pop_front();
        ++total_;
    }
    // Forgets everything and numbers from 0 again.
    void clear() {
        kept_.clear();
        total_ = 0;
    }

    // Entries still kept, oldest first.
    size_t size() const { return kept_.size(); }
    bool empty() const { return kept_.empty(); }
    const T& operator[](size_t i) const { return kept_[i]; }
    const T& back() const { return kept_.back(); }
    auto begin() const { return kept_.begin(); }
    auto end() const { return kept_.end(); }
    size_t keep() const { return keep_; }

    // Entries recorded since start (or the last clear), kept or not.
    size_t total() const { return total_; }
    // The entries numbered cursor and later that are still kept.
    std::vector<T> Since(size_t cursor) const {
        size_t first = total_ - kept_.size();
        std::vector<T> out;
        for (size_t i = cursor > first ? cursor : first; i < total_; ++i)
            out.push_back(kept_[i - first]);
        return out;
    }

    friend bool operator==(const History& h, const std::vector<T>& v) {
        return h.kept_.size() == v.size() && std::equal(v.begin(), v.end(), h.kept_.begin());
    }

private:
    size_t keep_;
    std::deque<T> kept_;
    size_t total_ = 0;
};

}  // namespace engine

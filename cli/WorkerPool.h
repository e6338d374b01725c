// Runs work(i) for i = 0..count-1 on a number of threads and hands the
// results to emit(i, result) on the calling thread in index order, each as
// soon as it and all before it are done. Workers stay at most a window of
// items ahead of the next item to emit, so memory does not grow with the
// number of items when one of them is slow.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zmi {

template <class Result>
void RunOrdered(size_t count, unsigned threads, const std::function<Result(size_t)>& work,
                const std::function<void(size_t, Result&)>& emit) {
    if (threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) {
            Result result = work(i);
            emit(i, result);
        }
        return;
    }
    const size_t window = std::max<size_t>(size_t{threads} * 8, 64);
    std::mutex mutex;
    // Two conditions, so that a finished item wakes only the caller and an
    // emitted one only a worker waiting for room.
    std::condition_variable produced;
    std::condition_variable room;
    std::vector<std::optional<Result>> slots(window);  // ring indexed by i % window
    size_t nextTake = 0;  // next index a worker takes
    size_t nextEmit = 0;  // next index the caller emits

    auto worker = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] { return nextTake >= count || nextTake < nextEmit + window; });
                if (nextTake >= count) return;
                index = nextTake++;
            }
            Result result = work(index);
            bool awaited;
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[index % window].emplace(std::move(result));
                awaited = index == nextEmit;
            }
            if (awaited) produced.notify_one();
        }
    };

    const unsigned n = static_cast<unsigned>(std::min<size_t>(threads, count));
    std::vector<std::thread> pool;
    pool.reserve(n);
    for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);

    while (nextEmit < count) {
        std::optional<Result> ready;
        {
            std::unique_lock<std::mutex> lock(mutex);
            produced.wait(lock, [&] { return slots[nextEmit % window].has_value(); });
            ready.swap(slots[nextEmit % window]);
        }
        emit(nextEmit, *ready);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++nextEmit;
        }
        room.notify_one();
    }
    // Workers still waiting for room find nothing left to take.
    room.notify_all();
    for (std::thread& t : pool) t.join();
}

}  // namespace zmi

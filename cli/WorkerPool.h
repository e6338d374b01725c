// Runs work(item) for each item that next(item) hands out, on a number of
// threads, and hands the results to emit(result) on the calling thread in
// the order of the items, each as soon as it and all before it are done.
// Items are taken one at a time as workers need them (the source, a folder
// walk, is only ever called by one thread at a time), and the workers stay
// at most a window of items ahead of the next one to emit: memory does not
// grow with the number of items, nor when one of them is slow.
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

template <class Item, class Result>
void RunOrdered(const std::function<bool(Item&)>& next, unsigned threads, const std::function<Result(Item&)>& work,
                const std::function<void(Result&)>& emit) {
    if (threads <= 1) {
        Item item;
        while (next(item)) {
            Result result = work(item);
            emit(result);
        }
        return;
    }
    const size_t window = std::max<size_t>(size_t{threads} * 8, 64);

    std::mutex takeMutex;  // the source and the numbering of its items
    bool sourceDone = false;
    size_t taken = 0;

    std::mutex mutex;  // everything below
    // Two conditions, so that a finished item wakes only the caller and an
    // emitted one only a worker waiting for room.
    std::condition_variable produced;
    std::condition_variable room;
    std::vector<std::optional<Result>> slots(window);  // ring indexed by item number % window
    size_t inFlight = 0;      // items taken (or being taken) and not yet emitted
    bool finished = false;    // the source has nothing more
    size_t total = 0;         // the number of items, once finished
    size_t emitted = 0;       // items handed to emit

    auto worker = [&] {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] { return finished || inFlight < window; });
                if (finished) return;
                ++inFlight;
            }
            Item item;
            size_t index = 0;
            bool got = false;
            size_t count = 0;
            {
                std::lock_guard<std::mutex> lock(takeMutex);
                if (!sourceDone) {
                    got = next(item);
                    if (got) index = taken++;
                    sourceDone = !got;
                }
                count = taken;
            }
            if (!got) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    --inFlight;
                    finished = true;
                    total = count;
                }
                produced.notify_one();
                room.notify_all();
                return;
            }
            Result result = work(item);
            bool awaited;
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[index % window].emplace(std::move(result));
                // Only the item the caller waits for needs to wake it.
                awaited = index == emitted;
            }
            if (awaited) produced.notify_one();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);

    // The caller takes every result that is ready in order at once: one
    // lock and one wake-up per run of finished items, not per item.
    std::vector<Result> ready;
    ready.reserve(window);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            produced.wait(lock, [&] { return slots[emitted % window].has_value() || (finished && emitted == total); });
            for (size_t at = emitted; ready.size() < window && slots[at % window].has_value(); ++at) {
                ready.push_back(std::move(*slots[at % window]));
                slots[at % window].reset();
            }
        }
        if (ready.empty()) break;
        for (Result& result : ready) emit(result);
        const size_t count = ready.size();
        ready.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            emitted += count;
            inFlight -= count;
        }
        if (count == 1) {
            room.notify_one();
        } else {
            room.notify_all();
        }
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace zmi

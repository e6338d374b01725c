// Runs work(item) for each item that next(item) hands out, on a number of
// threads, and hands the results to emit(result) in the order of the items,
// each as soon as it and all before it are done; emit is called by one
// thread at a time (a worker's), never at once from two.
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
    // Items a worker takes at once: one at first, so that a few slow files
    // still spread over every worker, then more as the run grows, so that
    // the source's lock is taken once for many small files. The workers may
    // run ahead of the output by a window of every worker's largest batch
    // twice over.
    constexpr size_t kBatch = 32;
    const size_t window = std::max<size_t>(size_t{threads} * kBatch * 2, 64);
    const auto batchAfter = [threads](size_t taken) { return std::min(size_t{kBatch}, 1 + taken / (size_t{threads} * 8)); };

    std::mutex takeMutex;  // the source and the numbering of its items
    bool sourceDone = false;
    size_t taken = 0;

    std::mutex mutex;  // everything below
    std::condition_variable room;
    std::vector<std::optional<Result>> slots(window);  // ring indexed by item number % window
    size_t inFlight = 0;       // items taken (or being taken) and not yet emitted
    bool finished = false;     // the source has nothing more
    size_t emitted = 0;        // items handed to emit
    bool emitting = false;     // a worker is handing results to emit
    unsigned waitingForRoom = 0;

    // Hands every result that is ready in order to emit, outside the lock,
    // until the next one is not ready. Called with the lock held by the one
    // worker that set `emitting`; returns with it held and `emitting` clear.
    std::vector<Result> ready;
    auto emitReady = [&](std::unique_lock<std::mutex>& lock) {
        for (;;) {
            for (size_t at = emitted; ready.size() < window && slots[at % window].has_value(); ++at) {
                ready.push_back(std::move(*slots[at % window]));
                slots[at % window].reset();
            }
            if (ready.empty()) break;
            lock.unlock();
            for (Result& result : ready) emit(result);
            lock.lock();
            emitted += ready.size();
            inFlight -= ready.size();
            ready.clear();
            if (waitingForRoom != 0) room.notify_all();
        }
        emitting = false;
    };

    // Each worker takes a few items at once (one turn of the source's lock
    // for them), works on them and puts their results in their slots; the
    // worker whose results hold the next one to go out (and no other is
    // emitting) hands out the run that is ready. Nobody waits for a result,
    // so a finished item costs no wake-up; a worker waits only when it is a
    // whole window ahead of the output.
    auto worker = [&] {
        std::vector<Item> items;
        std::vector<Result> results;
        items.reserve(kBatch);
        results.reserve(kBatch);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (!finished && inFlight + kBatch > window) {
                    ++waitingForRoom;
                    room.wait(lock, [&] { return finished || inFlight + kBatch <= window; });
                    --waitingForRoom;
                }
                if (finished) return;
                inFlight += kBatch;
            }
            items.clear();
            results.clear();
            size_t first = 0;
            bool ended = false;
            {
                std::lock_guard<std::mutex> lock(takeMutex);
                const size_t want = batchAfter(taken);
                while (items.size() < want && !sourceDone) {
                    Item item;
                    if (next(item)) {
                        items.push_back(std::move(item));
                    } else {
                        sourceDone = true;
                    }
                }
                first = taken;
                taken += items.size();
                ended = sourceDone;
            }
            for (Item& item : items) results.push_back(work(item));
            std::unique_lock<std::mutex> lock(mutex);
            inFlight -= kBatch - items.size();
            for (size_t i = 0; i < results.size(); ++i) slots[(first + i) % window].emplace(std::move(results[i]));
            if (ended && !finished) {
                finished = true;
                room.notify_all();
            }
            if (emitting || results.empty() || first != emitted) continue;
            emitting = true;
            emitReady(lock);
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
}

}  // namespace zmi

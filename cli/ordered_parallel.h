// SPDX-License-Identifier: Apache-2.0
// Work on a stream of items by several threads, the results handed back in
// the stream's order, with a bounded number of items in flight: a long
// stream is never held in memory, and a slow item holds back at most a
// window's worth of finished ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// next() gives the items (std::nullopt at the end) and emit() takes the
// results, both on the calling thread; work(item, worker) runs on `threads`
// threads, worker 0 .. threads - 1 telling which (for per-thread state).
// At most `window` items (at least `threads`) are taken and not yet
// emitted. An exception from work is rethrown here once the threads stopped.
template <typename Item, typename Result>
void OrderedParallel(const std::function<std::optional<Item>()>& next,
                     const std::function<Result(const Item&, int)>& work,
                     const std::function<void(Result&&)>& emit, int threads, std::size_t window) {
  threads = threads < 1 ? 1 : threads;
  window = window < static_cast<std::size_t>(threads) ? static_cast<std::size_t>(threads) : window;
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
  };
  std::mutex mutex;
  std::condition_variable taskReady;  // a task queued, or the end
  std::condition_variable slotReady;  // a result stored
  std::deque<std::pair<std::size_t, Item>> tasks;
  std::vector<Slot> slots(window);  // result of item s in slots[s % window]
  bool stopping = false;

  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int w = 0; w < threads; ++w)
    pool.emplace_back([&, w] {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        taskReady.wait(lock, [&] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;
        auto [seq, item] = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        Slot done;
        try {
          done.result.emplace(work(item, w));
        } catch (...) {
          done.error = std::current_exception();
        }
        lock.lock();
        slots[seq % window] = std::move(done);
        slotReady.notify_all();
      }
    });

  const auto stop = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      tasks.clear();
    }
    taskReady.notify_all();
    for (std::thread& t : pool) t.join();
  };

  std::size_t taken = 0, emitted = 0;
  bool more = true;
  try {
    for (;;) {
      while (more && taken - emitted < window) {
        std::optional<Item> item = next();
        if (!item) {
          more = false;
          break;
        }
        {
          std::lock_guard<std::mutex> lock(mutex);
          tasks.emplace_back(taken++, std::move(*item));
        }
        taskReady.notify_one();
      }
      if (emitted == taken) break;
      Slot head;
      {
        std::unique_lock<std::mutex> lock(mutex);
        Slot& slot = slots[emitted % window];
        slotReady.wait(lock, [&] { return slot.result.has_value() || slot.error != nullptr; });
        head = std::move(slot);
        slot = Slot{};
      }
      ++emitted;
      if (head.error) std::rethrow_exception(head.error);
      emit(std::move(*head.result));
    }
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

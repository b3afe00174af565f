#include "pack/task_pool.h"

#include <algorithm>

namespace vnk::pack {

TaskPool::TaskPool(unsigned threads) : threads_(std::max(threads, 1u)) {
  for (unsigned i = 1; i < threads_; i++) workers_.emplace_back([this] { Work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TaskPool::Run(Group& group, std::function<void()> task) {
  if (workers_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    group.unfinished_++;
    queue_.push_back({&group, std::move(task)});
  }
  queued_.notify_one();
}

void TaskPool::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    queued_.wait(hold, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    hold.unlock();
    next.task();
    hold.lock();
    Finish(*next.group);
  }
}

void TaskPool::Finish(Group& group) {
  group.unfinished_--;
  finished_.notify_all();
}

void TaskPool::WaitUntil(Group& group, const std::function<bool()>& done) {
  std::unique_lock<std::mutex> hold(lock_);
  while (!done() && group.unfinished_ > 0) {
    auto own = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.group == &group; });
    if (own == queue_.end()) {
      finished_.wait(hold);
      continue;
    }
    std::function<void()> task = std::move(own->task);
    queue_.erase(own);
    hold.unlock();
    task();
    hold.lock();
    Finish(group);
  }
}

void TaskPool::Wait(Group& group) {
  WaitUntil(group, [] { return false; });
}

unsigned TaskPool::Processors() { return std::max(std::thread::hardware_concurrency(), 1u); }

}  // namespace vnk::pack

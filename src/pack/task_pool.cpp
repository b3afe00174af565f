/*
 * Runs tasks on a fixed set of worker threads plus the waiting caller, with all shared state
 * guarded by one mutex. Workers sleep on queued_ until a task arrives or the destructor sets
 * ending_. Each finished task signals finished_, which waiters and EndGroup sleep on. A group's
 * unfinished_ counts its queued and running tasks, and its first exception is kept for its waiter.
 */
#include "pack/task_pool.h"

#include <algorithm>

namespace vnk::pack {

TaskPool::TaskPool(unsigned threads) : threads_(std::max(threads, 1u)) {
  // The caller counts as one of the threads, so a pool of 1 starts no workers.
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
  // With no workers the task runs at once on the caller, so an exception leaves Run directly
  // rather than through the group.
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
    waiting_++;
    queued_.wait(hold, [this] { return ending_ || !queue_.empty(); });
    waiting_--;
    // A worker returns only when ending and the queue is empty, so tasks still queued are run
    // before it exits.
    if (queue_.empty()) return;
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    RunQueued(hold, std::move(next));
  }
}

void TaskPool::RunQueued(std::unique_lock<std::mutex>& hold, Queued queued) {
  hold.unlock();
  std::exception_ptr error;
  try {
    queued.task();
  } catch (...) {
    error = std::current_exception();
  }
  queued.task = nullptr;  // what it holds goes before the group may end
  hold.lock();
  Group& group = *queued.group;
  if (error && !group.error_) group.error_ = error;
  group.unfinished_--;
  finished_.notify_all();
}

void TaskPool::WaitUntil(Group& group, const std::function<bool()>& done) {
  std::unique_lock<std::mutex> hold(lock_);
  while (!group.error_ && !done() && group.unfinished_ > 0) {
    auto own = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.group == &group; });
    if (own == queue_.end()) {
      // Nothing of the group is queued, so its remaining tasks are running on workers: sleep until
      // one ends.
      finished_.wait(hold);
      continue;
    }
    Queued next = std::move(*own);
    queue_.erase(own);
    RunQueued(hold, std::move(next));
  }
  if (group.error_) {
    // The group's other tasks end before the exception leaves the wait.
    EndGroup(hold, group);
    std::exception_ptr error = group.error_;
    // Cleared so that a later wait on the same group does not rethrow it.
    group.error_ = nullptr;
    std::rethrow_exception(error);
  }
}

void TaskPool::Wait(Group& group) {
  WaitUntil(group, [] { return false; });
}

void TaskPool::Abandon(Group& group) {
  std::unique_lock<std::mutex> hold(lock_);
  EndGroup(hold, group);
  group.error_ = nullptr;
}

void TaskPool::EndGroup(std::unique_lock<std::mutex>& hold, Group& group) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [&](const Queued& q) {
                                if (q.group != &group) return false;
                                // Dropped tasks are counted off here, since RunQueued never sees
                                // them.
                                group.unfinished_--;
                                return true;
                              }),
               queue_.end());
  finished_.wait(hold, [&] { return group.unfinished_ == 0; });
}

unsigned TaskPool::IdleWorkers() {
  std::lock_guard<std::mutex> hold(lock_);
  // Waiting workers that queued tasks will soon wake are not idle: 3 waiting with 1 queued gives
  // 2.
  return waiting_ > queue_.size() ? static_cast<unsigned>(waiting_ - queue_.size()) : 0;
}

unsigned TaskPool::Processors() { return std::max(std::thread::hardware_concurrency(), 1u); }

}  // namespace vnk::pack

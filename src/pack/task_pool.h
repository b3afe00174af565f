// The writer's threads: a fixed set of workers that run queued tasks, and
// the thread that queued them, which helps while it waits.
//
// Tasks belong to groups. A caller queues tasks in a group and waits for the
// group: while it waits it runs the group's tasks that no worker has taken
// yet, so waiting never deadlocks, whatever the tasks wait for themselves,
// and a pool of one thread has no workers at all: every task runs on the
// caller, in the order queued. Nothing a task computes may depend on the
// thread that runs it or on when: the archive is the same whatever the
// number of threads. A task that throws (out of memory) ends its group: the
// exception comes out of the wait for it.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vnk::pack {

class TaskPool {
 public:
  // `threads`: the threads that run tasks, the caller's included (at least 1).
  explicit TaskPool(unsigned threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  unsigned Threads() const { return threads_; }

  // Tasks queued together and waited for together. A group must outlive its
  // tasks: wait for it before it goes.
  class Group {
   public:
    Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    friend class TaskPool;
    size_t unfinished_ = 0;  // queued or running
    std::exception_ptr error_;
  };

  void Run(Group& group, std::function<void()> task);
  // Until `done()` holds or nothing of the group is left: runs the group's
  // queued tasks, or sleeps until a worker finishes one. `done` is called
  // under the pool's lock. Rethrows what a task of the group threw.
  void WaitUntil(Group& group, const std::function<bool()>& done);
  void Wait(Group& group);
  // Drops the group's tasks that have not started and waits for the others,
  // throwing nothing: for a caller that gives up.
  void Abandon(Group& group);
  // Workers with nothing to do at the moment.
  unsigned IdleWorkers();

  // The number of processors the system offers, at least 1.
  static unsigned Processors();

 private:
  struct Queued {
    Group* group;
    std::function<void()> task;
  };
  void Work();
  // Runs `task` unlocked and counts it done; `hold` is locked before and after.
  void RunQueued(std::unique_lock<std::mutex>& hold, Queued task);
  // Drops the group's queued tasks and waits for its running ones.
  void EndGroup(std::unique_lock<std::mutex>& hold, Group& group);

  const unsigned threads_;
  std::mutex lock_;
  std::condition_variable queued_;    // a task was queued, or the pool ends
  std::condition_variable finished_;  // a task ended
  std::deque<Queued> queue_;
  bool ending_ = false;
  unsigned waiting_ = 0;  // workers waiting for a task
  std::vector<std::thread> workers_;
};

}  // namespace vnk::pack

// The writer's thread pool: waiting runs the group's own tasks, so tasks
// that wait for groups of their own never deadlock however few threads
// there are; and a task's exception comes out of the wait for its group.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "pack/task_pool.h"

namespace vnk::pack {
namespace {

TEST(PackTaskPool, TasksThatWaitForTheirOwnTasksEndOnAnyNumberOfThreads) {
  for (unsigned threads : {1u, 2u, 5u}) {
    TaskPool pool(threads);
    std::atomic<int> done{0};
    TaskPool::Group outer;
    for (int i = 0; i < 8; i++) {
      pool.Run(outer, [&] {
        TaskPool::Group inner;
        for (int k = 0; k < 4; k++) pool.Run(inner, [&] { done++; });
        pool.Wait(inner);
      });
    }
    pool.Wait(outer);
    EXPECT_EQ(done.load(), 32) << threads << " threads";
  }
}

TEST(PackTaskPool, AnExceptionOfATaskComesOutOfTheWaitAndThePoolGoesOn) {
  for (unsigned threads : {1u, 3u}) {
    TaskPool pool(threads);
    TaskPool::Group group;
    EXPECT_THROW(
        {
          for (int i = 0; i < 20; i++) {
            pool.Run(group, [i] {
              if (i == 7) throw std::bad_alloc();
            });
          }
          pool.Wait(group);
        },
        std::bad_alloc)
        << threads << " threads";
    std::atomic<int> done{0};
    TaskPool::Group next;
    for (int i = 0; i < 5; i++) pool.Run(next, [&] { done++; });
    pool.Wait(next);
    EXPECT_EQ(done.load(), 5) << threads << " threads";
  }
}

}  // namespace
}  // namespace vnk::pack

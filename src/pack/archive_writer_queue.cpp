// The queue of files that the writer packs on its threads (UseThreads).
//
// A queued file becomes a job: its entry, its source, the block it will be
// written as and a spool of its own. In an archive that is not solid a
// job's task packs it (deriving its key first) with a method it borrows,
// and the jobs are written in the order they were queued as they finish;
// the thread that queues helps with the tasks while it waits for the job
// in front. In a solid archive the files must be packed one after the other
// by the one method, so only their keys are derived ahead; each is packed
// as it is written. A few jobs wait at most, each holding its source open
// and its spool.
#include "pack/archive_writer.h"

#include "support/memory.h"

namespace vnk::pack {

namespace {

// Jobs queued per thread before the one in front must be written.
constexpr size_t kJobsPerThread = 2;

}  // namespace

ArchiveWriter::Job::~Job() { WipeMemory(&key, sizeof key); }

void ArchiveWriter::UseThreads(TaskPool& pool, MethodMaker makeMethod) {
  pool_ = &pool;
  makeMethod_ = std::move(makeMethod);
}

bool ArchiveWriter::QueueFile(const Entry& entry, FileSource source) {
  if (!pool_) {
    if (AddFile(entry, source.size, source.read)) return true;
    if (error_.empty() && source.readError) error_ = source.readError();
    return false;
  }
  auto job = std::make_unique<Job>();
  if (!FillFileFields(entry, job->block.fields)) return false;
  job->entry = entry;
  job->source = std::move(source);
  if (!job->source.read) job->source.read = MemoryReader(job->entry.data.data(), job->entry.data.size());
  job->block.fields.unpackedSize = job->source.size;
  job->block.packed = &job->none;
  job->spoolReader = [this, spool = &job->spool](uint64_t offset, uint8_t* buffer, size_t size) {
    return spool->Read(offset, buffer, size) || Fail(spool->Error());
  };
  if (options_.encryption) job->salt = DataSalt();
  Job& queued = *job;
  jobs_.push_back(std::move(job));
  if (!options_.solid) {
    pool_->Run(jobTasks_, [this, &queued] { PackJob(queued); });
  } else if (options_.encryption) {
    pool_->Run(jobTasks_, [this, &queued] {
      queued.key = DataKey(queued.salt);
      queued.ready = true;
    });
  } else {
    queued.ready = true;
  }
  return WriteJobs(kJobsPerThread * pool_->Threads());
}

void ArchiveWriter::PackJob(Job& job) {
  if (options_.encryption) job.key = DataKey(job.salt);
  std::unique_ptr<PackingMethod> method = TakeMethod();
  job.packed = PackFile(job.block, job.source.size, job.source.read, *method, false,
                        options_.encryption ? &job.key : nullptr, job.spool, job.spoolReader, job.error);
  GiveBackMethod(std::move(method));
  job.ready = true;
}

bool ArchiveWriter::WriteJob(Job& job) {
  if (options_.solid) {
    if (firstFileWritten_) job.block.fields.flags |= kFileSolid;
    job.packed = PackFile(job.block, job.source.size, job.source.read, method_, firstFileWritten_,
                          options_.encryption ? &job.key : nullptr, job.spool, job.spoolReader, job.error);
  }
  if (!job.packed) {
    if (!job.error.empty()) return Fail(job.error);
    return Fail(job.source.readError ? job.source.readError() : "cannot read " + job.entry.name);
  }
  if (options_.encryption) MarkEncrypted(job.block, job.salt);
  firstFileWritten_ = true;
  return WriteDataBlock(job.block) && WriteServices(job.entry);
}

bool ArchiveWriter::WriteJobs(size_t waiting) {
  while (jobs_.size() > waiting) {
    Job& front = *jobs_.front();
    pool_->WaitUntil(jobTasks_, [&front] { return front.ready.load(); });
    if (!WriteJob(front)) return false;
    jobs_.pop_front();
  }
  return true;
}

std::unique_ptr<PackingMethod> ArchiveWriter::TakeMethod() {
  {
    std::lock_guard<std::mutex> hold(methodsLock_);
    if (!idleMethods_.empty()) {
      std::unique_ptr<PackingMethod> method = std::move(idleMethods_.back());
      idleMethods_.pop_back();
      return method;
    }
  }
  return makeMethod_();
}

void ArchiveWriter::GiveBackMethod(std::unique_ptr<PackingMethod> method) {
  std::lock_guard<std::mutex> hold(methodsLock_);
  idleMethods_.push_back(std::move(method));
}

}  // namespace vnk::pack

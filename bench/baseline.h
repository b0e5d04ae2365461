// Same-run baselines: the natural limit of a benchmark's work (a memset of
// the pixels a paint covers, a read() of the bytes an open reads, a copy of
// the files a compile reads and writes), timed on the thread's CPU clock, as
// Google Benchmark's CPU column is, in the same process right after the
// work. A benchmark that reports one prints it as "baseline_us" (CPU
// microseconds per call) and its own CPU time per iteration over it as
// "x_baseline": read the ratio, not the time, against a target.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kv::bench {

// The calling thread's CPU time, in seconds.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU seconds of one call of work.
template <class Work>
double CpuSecondsOfOneCall(Work& work) {
  const double start = ThreadCpuSeconds();
  work();
  return ThreadCpuSeconds() - start;
}

// CPU seconds per call of work once it is steady. The first calls of a work
// on fresh memory are far from it (first touches of a buffer's pages, the
// page cache, a buffer that grows): calls are timed one by one until two in
// a row agree within 3 % (at most 50 calls). Then the least of three means,
// each over at least three calls and 20 ms, so that a round that something
// else on the machine slowed down does not count.
template <class Work>
double CpuSecondsPerCall(Work&& work) {
  constexpr int kMostWarmUpCalls = 50;
  constexpr double kSteady = 0.03;
  double previous = CpuSecondsOfOneCall(work);
  for (int i = 1; i < kMostWarmUpCalls; ++i) {
    const double now = CpuSecondsOfOneCall(work);
    const double larger = now > previous ? now : previous;
    if (larger > 0 && (now > previous ? now - previous : previous - now) <= kSteady * larger) break;
    previous = now;
  }
  double least = 0;
  for (int round = 0; round < 3; ++round) {
    int calls = 0;
    const double start = ThreadCpuSeconds();
    double spent = 0;
    do {
      work();
      ++calls;
      spent = ThreadCpuSeconds() - start;
    } while (calls < 3 || spent < 0.02);
    const double mean = spent / calls;
    if (round == 0 || mean < least) least = mean;
  }
  return least;
}

// The CPU time of a benchmark's timed loop: started before the loop,
// reported after it with the baseline of the same work.
class LoopCpu {
 public:
  LoopCpu() : start_(ThreadCpuSeconds()) {}
  // CPU seconds per iteration since the start.
  double PerIteration(const benchmark::State& state) const {
    const auto n = static_cast<double>(state.iterations());
    return n > 0 ? (ThreadCpuSeconds() - start_) / n : 0.0;
  }
  // Prints the baseline beside the benchmark's time: "baseline_us", its CPU
  // microseconds per call, and "x_baseline", the loop's CPU time per
  // iteration over it. Called right after the loop: the loop's time is read
  // before the baseline is timed.
  template <class Baseline>
  void Report(benchmark::State& state, Baseline&& baseline_seconds) const {
    const double per_iteration = PerIteration(state);
    const double baseline = baseline_seconds();
    state.counters["baseline_us"] = baseline * 1e6;
    state.counters["x_baseline"] = baseline > 0 ? per_iteration / baseline : 0.0;
  }

 private:
  double start_;
};

// A memset of width by height 32-bit pixels in memory already in use.
inline double MemsetSeconds(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  return CpuSecondsPerCall([&] {
    std::memset(pixels.data(), 0x5A, pixels.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  });
}

// A memcpy of width by height 32-bit pixels between buffers already in use.
inline double MemcpySeconds(int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<std::uint32_t> from(count, 0x123456), to(count);
  return CpuSecondsPerCall([&] {
    std::memcpy(to.data(), from.data(), count * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

// Reads the whole file with read() into buffer (grown once, then reused);
// answers the bytes read.
inline std::size_t ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t total = 0;
  while (true) {
    if (buffer.size() < total + (1 << 20)) buffer.resize(total + (1 << 20));
    const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.data());
  return total;
}

// The size of the file in bytes, 0 when it cannot be read.
inline std::int64_t FileBytes(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// A read() of every file into memory already in use.
inline double ReadSeconds(const std::vector<std::string>& paths) {
  std::vector<std::uint8_t> buffer;
  return CpuSecondsPerCall([&] {
    for (const std::string& path : paths) ReadWholeFile(path, buffer);
  });
}

// A copy of what a compile reads and writes: every input file read() into
// memory already in use, and output_bytes of it written with write() to a
// new file at output_path.
inline double CopySeconds(const std::vector<std::string>& inputs, std::size_t output_bytes,
                          const std::string& output_path) {
  std::vector<std::uint8_t> buffer;
  std::vector<std::uint8_t> out(output_bytes, 0x5A);
  const double seconds = CpuSecondsPerCall([&] {
    for (const std::string& path : inputs) ReadWholeFile(path, buffer);
    const int fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t put = ::write(fd, out.data() + done, out.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(fd);
  });
  ::unlink(output_path.c_str());
  return seconds;
}

}  // namespace kv::bench

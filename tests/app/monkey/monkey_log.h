// What a monkey run did, for the report of a failure: the last actions in a ring, the time of
// the last step (read by the watchdog from its own thread), and the run's seed.
// BRIMVALE_MONKEY_TRACE set prints every action as it is made.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace app::testing {

class MonkeyLog {
 public:
  static constexpr size_t kKept = 60;

  explicit MonkeyLog(uint32_t seed) : seed_(seed), startMs_(NowMs()) { Touch(); }
  uint32_t Seed() const { return seed_; }

  void Add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::to_string(++count_) + " @" + std::to_string(NowMs() - startMs_) + "ms " + std::move(line));
    if (trace_) std::fprintf(stderr, "%s\n", lines_.back().c_str());
    if (lines_.size() > kKept) lines_.pop_front();
  }
  std::vector<std::string> Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {lines_.begin(), lines_.end()};
  }
  // A step was made: the program is alive.
  void Touch() { lastStepMs_ = NowMs(); }
  int64_t MsSinceStep() const { return NowMs() - lastStepMs_.load(); }
  // Prints the seed and the last actions to stderr (also from a failing process's last moments).
  void Dump(const char* why) const;

  static int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  const uint32_t seed_;
  const int64_t startMs_;
  // BRIMVALE_MONKEY_TRACE set: every action is also printed as it is made.
  const bool trace_ = std::getenv("BRIMVALE_MONKEY_TRACE") != nullptr;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  uint64_t count_ = 0;
  std::atomic<int64_t> lastStepMs_{0};
};

}  // namespace app::testing

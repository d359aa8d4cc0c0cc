#pragma once
// Counts every heap allocation made through the global operator new in this
// binary, so a benchmark can show how many a frame costs.

#include <cstdint>

namespace bench {

// Allocations made since the program began.
std::uint64_t AllocationCount();

// Allocations made since construction, per unit of work.
class AllocationWindow {
public:
  AllocationWindow() : start_(AllocationCount()) {}
  double Per(std::int64_t units) const {
    return units > 0 ? static_cast<double>(AllocationCount() - start_) / static_cast<double>(units) : 0.0;
  }

private:
  std::uint64_t start_;
};

} // namespace bench

/*
 * Supplies the default worker count; an unknown processor count (0) becomes 1.
 */
#include "driver/parallel_logs.h"

namespace tarvune {

unsigned DefaultJobs() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace tarvune

// One reader's fuzz target (the type comes from the build): the fuzzed bytes,
// after their two option selector bytes, become a file of that format, which
// is converted into every writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/conversion_harness.h"
#include "fuzz/work_dir.h"

namespace {
const tarvune::fuzzing::ReaderTarget* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tarvune::fuzzing;
  target = FindReaderTarget(TARVUNE_FUZZ_READER);
  if (target == nullptr) std::abort();
  EnterWorkDir();
  if (!tarvune::NewInputFormat(target->type)) {
    std::fprintf(stderr, "fuzz_read_%s: no reading class for input type %d yet; nothing to fuzz\n",
                 target->name.data(), target->type);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvune::fuzzing;
  Outcome outcome = RunReaderInput(*target, data, size);
  if (outcome == Outcome::kNoProgress || outcome == Outcome::kWriteFailed) {
    std::fprintf(stderr, "fuzz_read_%s: %s\n", target->name.data(), OutcomeText(outcome));
    std::abort();
  }
  // The file RunReaderInput left, through the check and the summary, unless
  // the option selector byte says conversion only: reading the file twice
  // more and making the report's text took as long as the conversion into
  // all eight writers, so the inputs with the bit set (half of all option
  // bytes) explore the readers and writers at twice the rate, and the ones
  // with it clear (every kept seed among them) the check and the summary.
  const bool convertOnly = size > 1 && (data[1] & kConvertOnly) != 0;
  if (!convertOnly && CheckAndSummarize(*target, data, size) == 0) std::abort();  // every log gives its count line
  return 0;
}

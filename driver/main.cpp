#include <cstdio>
#include <new>

#include "driver/command_line.h"
#include "driver/conversion_run.h"

int main(int argc, char** argv) {
  try {
    int status = tarvune::RunCommandLine(argc, argv);
    std::fflush(stdout);
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\n\r", stdout);
    return tarvune::kExitFailure;
  }
}
